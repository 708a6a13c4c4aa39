/*
 * Turns the lines of a batch's results into one HTML page for people. OverviewFiles::Add reads a
 * JSON line into an OverviewFile and keeps one per path, a later line replacing an earlier one.
 * RenderOverview then tallies the files and writes the head, the counts, the returns that need a
 * person, the table of all files and the script, in that order, through one PageWriter. The table
 * of statuses decides which lines are kept, which need a person, and the names that rows and
 * filter share. Markup goes out through Raw, text taken from the results through Text, Attribute
 * or Link.
 */
#include "overview_html.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "conversion_summary.h"
#include "overview_page_assets.h"
#include "page_writer.h"
#include "path_checks.h"
#include "path_json.h"
#include "paths.h"

namespace lx::cli {
namespace {

using nlohmann::json;

// The name is also written raw into a row's class ("st-failed") and as a filter option's value, so
// it must stay plain letters that need no escaping.
struct StatusWords {
  std::string_view name;   // as the results file has it
  std::string_view words;  // as people read it
  bool needsPerson;
};

// In the order the page counts them.
constexpr std::array<StatusWords, 8> kStatuses = {{
    {"failed", "failed", true},
    {"partial", "converted in part", true},
    {"crashed", "crashed", true},
    {"timedOut", "timed out", true},
    {"unreadable", "unreadable", true},
    {"converted", "converted", false},
    {"skipped", "converted by an earlier batch", false},
    {"notReturn", "not a return", false},
}};

// Null for a status the table lacks, so callers check before they use it. The pointer is into a
// constant table and stays good after the file it was looked up for is moved.
const StatusWords* StatusOf(std::string_view name) {
  for (const StatusWords& status : kStatuses) {
    if (status.name == name) return &status;
  }
  return nullptr;
}

// A missing key and a value that is not a string both give the empty string, which is no status's
// name, so Add refuses a line without a status.
std::string Text(const json& line, const char* key) {
  const auto at = line.find(key);
  return at != line.end() && at->is_string() ? at->get<std::string>() : std::string();
}

// One of the line's value totals ("notRead": the values not carried), when
// the line counts it.
std::optional<int64_t> Total(const json& line, const char* key) {
  const auto totals = line.find("totals");
  if (totals == line.end() || !totals->is_object()) return std::nullopt;
  // None and 0 differ: none means that the line did not count, 0 that it counted and found
  // nothing. A count written as 3.0 is no integer to the parser and gives none.
  const auto count = totals->find(key);
  if (count == totals->end() || !count->is_number_integer()) return std::nullopt;
  return count->get<int64_t>();
}

// A file's values not carried, and how many of them are to retype where the
// line says which have nothing to enter: "95 (80 to retype)".
std::string NotCarriedCell(const OverviewFile& file) {
  if (!file.notCarried) return {};
  std::string cell = std::to_string(*file.notCarried);
  // In the example above the line has notRead 95 and nothingToEnter 15, and 95 - 15 = 80.
  if (file.nothingToEnter) cell += " (" + std::to_string(*file.notCarried - *file.nothingToEnter) + " to retype)";
  return cell;
}

// The parts of an absolute path (AbsolutePathText's form), its root the
// first of them ("", "C:", or "//server/share").
std::vector<std::string> PartsOf(const std::string& path) {
  std::vector<std::string> parts;
  size_t at = 0;
  if (path.starts_with("//")) {  // a share: its server and name are its root
    // For "//server/share/a" the slashes found are at 8 and 14, so the root is the first 14
    // characters and the rest starts at 15. With no slash after the share, the whole path is the
    // root and the loop below does not run.
    const size_t server = path.find('/', 2);
    const size_t share = server == std::string::npos ? std::string::npos : path.find('/', server + 1);
    parts.push_back(path.substr(0, share));
    at = share == std::string::npos ? path.size() : share + 1;
  } else {
    // "/a/b" has its first slash at 0, which gives the root "", and "C:/a" gives "C:". The root is
    // pushed even when it is empty, so that two paths on one system share a first part.
    const size_t slash = path.find('/');
    parts.push_back(path.substr(0, slash));
    at = slash == std::string::npos ? path.size() : slash + 1;
  }
  while (at < path.size()) {
    size_t end = path.find('/', at);
    if (end == std::string::npos) end = path.size();
    // Empty pieces are dropped, so a doubled or closing slash adds no part that would throw off
    // the count of "../" in Href.
    if (end > at) parts.push_back(path.substr(at, end - at));
    at = end + 1;
  }
  return parts;
}

// A path as a link from the page's folder: relative where it can be (on the
// same drive or share), every byte but the unreserved ones and '/'
// percent-encoded, so that no name can end the attribute or become a scheme.
std::string Href(const std::string& path, const std::string& folder) {
  const std::string target = AbsolutePathText(path);
  const std::vector<std::string> to = PartsOf(target);
  const std::vector<std::string> from = PartsOf(AbsolutePathText(folder));
  // Counts the leading parts that both paths share. From the folder /data/out to /data/in/a b.xml,
  // "" and "data" match, so common is 2 and the link becomes ../in/a%20b.xml.
  size_t common = 0;
  while (common < to.size() && common < from.size() && NameKey(to[common]) == NameKey(from[common])) ++common;
  std::string shown;
  std::string href;
  // No common part means that even the roots differ, and no number of "../" leads from one root to
  // another; the branches below then write a file: link.
  if (common > 0) {
    for (size_t i = common; i < from.size(); ++i) shown += "../";
    for (size_t i = common; i < to.size(); ++i) shown += to[i] + (i + 1 < to.size() ? "/" : "");
    // The target is the page's own folder; an empty link would mean the page itself.
    if (shown.empty()) shown = ".";
    // The target is a folder above the page's, so that nothing followed the last "../": "../../"
    // becomes "../..".
    if (shown.ends_with('/')) shown.pop_back();
  } else if (target.starts_with("//")) {
    href = "file:";  // file://server/share/...
    shown = target;
  } else if (target.starts_with('/')) {
    href = "file://";
    shown = target;
  } else {
    // A drive's letter and colon stay as they are, or the link would read
    // as a scheme or a relative name.
    href = "file:///" + target.substr(0, 2);
    shown = target.substr(2);
  }
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (const char c : shown) {
    // As a plain char, a byte above 127 may be negative and would index outside kHex. Names beyond
    // ASCII are encoded byte by byte, so a two-byte letter becomes two escapes.
    const auto byte = static_cast<unsigned char>(c);
    const bool plain = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
                       (byte >= '0' && byte <= '9') || byte == '-' || byte == '.' || byte == '_' ||
                       byte == '~' || byte == '/';
    if (plain) {
      href.push_back(c);
    } else {
      href.push_back('%');
      href.push_back(kHex[byte >> 4]);
      href.push_back(kHex[byte & 15]);
    }
  }
  return href;
}

// The words of the command line's placeholders, as a sentence has them.
struct Placeholder {
  std::string_view name;
  std::string_view words;
};
// The match is on capitals, as the command line writes them, so "file" in running text stays as it
// is.
constexpr std::array<Placeholder, 4> kPlaceholders = {{
    {"RETURN", "the return"}, {"FILE", "the file"}, {"OUTDIR", "the output folder"}, {"INPUT", "the input"}}};

// What a batch says of one file, in words: its options ("--host-lib") named
// as options, its placeholders as what they stand for.
std::string Plain(std::string_view message) {
  // Goes through the message once, and at each place drops a backquote, rewrites an option,
  // rewrites a placeholder or copies one byte. "give --host-lib for RETURN" becomes "give the host
  // lib option for the return".
  std::string plain;
  size_t at = 0;
  const auto isName = [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-'; };
  while (at < message.size()) {
    const char c = message[at];
    // Looks back in the message, not in what was written, so a word after a dropped backquote
    // still counts as starting. A "--" or "FILE" inside a longer word or a path is left alone.
    const bool wordStart = at == 0 || message[at - 1] == ' ' || message[at - 1] == '`' || message[at - 1] == '(';
    if (c == '`') {
      ++at;
      continue;
    }
    // Needs a name character after the dashes, so a lone "--" used as punctuation is copied
    // through.
    if (wordStart && message.substr(at, 2) == "--" && at + 2 < message.size() && isName(message[at + 2])) {
      size_t end = at + 2;
      while (end < message.size() && isName(message[end])) ++end;
      std::string name(message.substr(at + 2, end - at - 2));
      std::replace(name.begin(), name.end(), '-', ' ');
      plain += "the " + name + " option";
      at = end;
      continue;
    }
    bool replaced = false;
    for (const Placeholder& placeholder : kPlaceholders) {
      const size_t end = at + placeholder.name.size();
      if (end > message.size()) continue;
      // Only a letter prevents the end of a word: "FILE:" is replaced and "INPUTs" is not. The
      // cast is needed because isalpha is undefined for negative values.
      const bool wordEnd = end == message.size() || !std::isalpha(static_cast<unsigned char>(message[end]));
      if (wordStart && wordEnd && message.substr(at, placeholder.name.size()) == placeholder.name) {
        plain += placeholder.words;
        at = end;
        replaced = true;
        break;
      }
    }
    if (replaced) continue;
    plain.push_back(c);
    ++at;
  }
  return plain;
}

// The head carries the script's hash but RenderOverview writes the script itself at the end of the
// page, so kOverviewScriptHash and kOverviewScript have to change together.
void WriteHead(PageWriter& page, const OverviewMeta& meta) {
  // The generator mark tells a later batch that this page is its to replace.
  const std::string generator = "lximport " + meta.version;
  BeginPage(page, {.generator = generator, .title = "Migration overview", .style = kOverviewStyle,
                   .scriptHash = kOverviewScriptHash});
  EndHead(page);
}

// The keys of byStatus view the names in kStatuses, not the files' strings. A status that no file
// has gets no entry, and readers take that as 0.
struct Tally {
  std::map<std::string_view, size_t> byStatus;
  size_t needsPerson = 0;
  int64_t notCarried = 0;
  size_t counted = 0;  // lines that count their values
  int64_t nothingToEnter = 0;
  size_t split = 0;  // of those, lines that say which have nothing to enter
};

// Three files with 5, 0 and no count give notCarried 5 and counted 2. A split is looked at only
// inside a counted file, so split cannot exceed counted, and the two are equal just when each
// counted file has its split.
Tally TallyOf(const std::vector<OverviewFile>& files) {
  Tally tally;
  for (const OverviewFile& file : files) {
    const StatusWords* status = StatusOf(file.status);
    if (status == nullptr) continue;
    ++tally.byStatus[status->name];
    if (status->needsPerson) ++tally.needsPerson;
    if (file.notCarried) {
      tally.notCarried += *file.notCarried;
      ++tally.counted;
      if (file.nothingToEnter) {
        tally.nothingToEnter += *file.nothingToEnter;
        ++tally.split;
      }
    }
  }
  return tally;
}

// Brings the verb along, so that callers can go on with "not converted": "1 return was", but "0
// returns were" and "2 returns were".
std::string Returns(uint64_t count) {
  return std::to_string(count) + (count == 1 ? " return was" : " returns were");
}

// What the page opens on when a batch did not finish.
std::string EndSentence(const OverviewEnd& end, bool named) {
  const std::string of = named ? " (" + end.results + ")" : "";
  // Both kUnfinished and kFinished fall to the sentence after the switch, so a batch that finished
  // must not be put in meta.unfinished, or the page would call it unfinished.
  switch (end.end) {
    case BatchEnd::kInterrupted:
      return "Interrupted" + of + ": " + Returns(end.notConverted) +
             " not converted; run the same command with --resume";
    case BatchEnd::kStopped:
      return "Stopped" + of + ": the results file could no longer be written, and " + Returns(end.notConverted) +
             " not converted; free some space and run the same command with --resume";
    case BatchEnd::kUnfinished:
    case BatchEnd::kFinished:
      break;
  }
  return "Unfinished" + of + ": the batch that wrote these results did not end (it was killed, or is still "
         "running); once it is over, run the same command with --resume to convert what is left";
}

// The page gets one h1: the first unfinished batch's sentence if there is one, else the line of
// counts, which otherwise steps down to a lead paragraph.
void WriteHeader(PageWriter& page, const std::vector<OverviewFile>& lines, const Tally& tally,
                 const OverviewMeta& meta) {
  page.Raw("<header>\n<p class=\"kicker\">Migration overview</p>\n");
  for (size_t i = 0; i < meta.unfinished.size(); ++i) {
    page.Raw(i == 0 ? "<h1 class=\"unfinished\">" : "<p class=\"unfinished\"><strong>");
    // The results file is named only when several batches are unfinished, as one sentence alone
    // leaves no doubt which is meant.
    page.Text(EndSentence(meta.unfinished[i], meta.unfinished.size() > 1));
    page.Raw(i == 0 ? "</h1>\n" : "</strong></p>\n");
  }
  const std::string counted =
      std::to_string(lines.size()) + (lines.size() == 1 ? " file" : " files") + ": " +
      (tally.needsPerson == 0 ? std::string(meta.unfinished.empty() ? "nothing needs a person"
                                                                    : "nothing needs a person so far")
                              : std::to_string(tally.needsPerson) +
                                    (tally.needsPerson == 1 ? " return needs a person" : " returns need a person"));
  page.Raw(meta.unfinished.empty() ? "<h1>" : "<p class=\"lead\">");
  page.Text(counted);
  page.Raw(meta.unfinished.empty() ? "</h1>" : "</p>");
  page.Raw("\n<p class=\"note\">Made ");
  page.Text(meta.made);
  page.Raw(" by lximport ");
  page.Text(meta.version);
  page.Raw(" from ");
  page.Text(meta.results);
  page.Raw("</p>\n<ul class=\"totals\">\n");
  // Goes by the table, not by the tally, so a status with no files is still listed, with 0, and
  // the order stays the same from page to page.
  for (const StatusWords& status : kStatuses) {
    const auto at = tally.byStatus.find(status.name);
    const size_t count = at == tally.byStatus.end() ? 0 : at->second;
    page.Raw("<li><span class=\"count\">");
    page.Text(std::to_string(count));
    page.Raw("</span> ");
    page.Text(status.words);
    page.Raw("</li>\n");
  }
  // These returns have no line among the files, so they are summed from the batches' ends and
  // stand apart from the statuses.
  uint64_t left = 0;
  for (const OverviewEnd& end : meta.unfinished) left += end.notConverted;
  if (left > 0) {
    page.Raw("<li><span class=\"count\">");
    page.Text(std::to_string(left));
    page.Raw("</span> not converted yet</li>\n");
  }
  page.Raw("<li><span class=\"count\">");
  // With no file counted, the sum is 0 too, and showing it would claim that all values were
  // carried.
  page.Text(tally.counted == 0 ? "not counted" : std::to_string(tally.notCarried));
  page.Raw("</span> values not carried in all");
  // Results of an older version do not say which values have nothing to
  // enter; the split is given only where every counted line says.
  if (tally.counted > 0 && tally.split == tally.counted) {
    page.Text(": " + RetypeWords(tally.notCarried, tally.nothingToEnter));
  }
  page.Raw("</li>\n</ul>\n</header>\n");
}

// The links go to the exact names, which the line keeps in base64 when they
// are not text.
void WriteLinks(PageWriter& page, const OverviewFile& file, const OverviewMeta& meta) {
  page.Link(Href(FolderOf(file.path), meta.folder), "folder");
  const std::string& review = file.report;
  // A file without a report has an empty path here, which fails this test as well and gets just
  // the folder link.
  if (review.ends_with(".html")) {
    page.Raw(" <span aria-hidden=\"true\">·</span> ");
    page.Link(Href(review, meta.folder), "review");
  }
}

void WriteNeedsPerson(PageWriter& page, const std::vector<OverviewFile>& lines, const Tally& tally,
                      const OverviewMeta& meta) {
  page.Raw("<section id=\"attention\" aria-labelledby=\"attention-title\">\n"
           "<h2 id=\"attention-title\">Returns that need a person (");
  page.Text(std::to_string(tally.needsPerson));
  page.Raw(")</h2>\n");
  // This way out closes the section itself; a change to the closing tags at the end has to be made
  // here too.
  if (tally.needsPerson == 0) {
    page.Raw("<p>None: every return was converted in whole, or by an earlier batch.</p>\n</section>\n");
    return;
  }
  page.Raw("<table class=\"stack\">\n<thead><tr><th scope=\"col\">Return</th>"
           "<th scope=\"col\">What happened</th><th scope=\"col\">Why</th>"
           "<th scope=\"col\">Open</th></tr></thead>\n<tbody>\n");
  for (const OverviewFile& line : lines) {
    const StatusWords* status = StatusOf(line.status);
    // The same test as in TallyOf, so that the rows agree with the number in the heading.
    if (status == nullptr || !status->needsPerson) continue;
    page.Raw("<tr class=\"st-");
    page.Raw(status->name);
    page.Raw("\"><td data-label=\"Return\" class=\"path\">");
    page.Text(line.input);
    page.Raw("</td><td data-label=\"What happened\"><strong>");
    page.Text(status->words);
    page.Raw("</strong></td><td data-label=\"Why\">");
    page.Text(ReasonSentence(line.message));
    page.Raw("</td><td data-label=\"Open\">");
    WriteLinks(page, line, meta);
    page.Raw("</td></tr>\n");
    // Flushed row by row, so that the writer can pass a long page on in pieces; the forced flush
    // comes at the end of RenderOverview.
    page.Flush();
  }
  page.Raw("</tbody>\n</table>\n</section>\n");
}

void WriteEveryFile(PageWriter& page, const std::vector<OverviewFile>& lines, const OverviewMeta& meta) {
  page.Raw("<section id=\"every\" aria-labelledby=\"every-title\">\n<h2 id=\"every-title\">Every file (");
  page.Text(std::to_string(lines.size()));
  // The controls start hidden, as they do nothing without the script, while the table below is
  // complete without it.
  page.Raw(")</h2>\n<div id=\"controls\" hidden>\n<label for=\"show\">Show</label> "
           "<select id=\"show\">\n<option value=\"\">every file</option>\n"
           "<option value=\"person\">the returns that need a person</option>\n");
  for (const StatusWords& status : kStatuses) {
    page.Raw("<option");
    // The option's value is the same name that the rows carry in data-status. The two fixed values
    // above, "" and "person", must not become names of statuses.
    page.Attribute("value", status.name);
    page.Raw(">");
    page.Text(status.words);
    page.Raw("</option>\n");
  }
  page.Raw("</select>\n<label for=\"find\">Path contains</label> "
           "<input id=\"find\" type=\"search\" autocomplete=\"off\">\n"
           "<span id=\"shown\" role=\"status\"></span>\n</div>\n");
  page.Raw("<table id=\"files\" class=\"stack\">\n<thead><tr>"
           "<th scope=\"col\" data-sort=\"path\">Return</th>"
           "<th scope=\"col\" data-sort=\"status\">Status</th>"
           "<th scope=\"col\" data-sort=\"notcarried\">Values not carried</th>"
           "<th scope=\"col\">Open</th></tr></thead>\n<tbody>\n");
  for (const OverviewFile& line : lines) {
    const std::string& name = line.status;
    const StatusWords* status = StatusOf(name);
    const std::optional<int64_t>& notCarried = line.notCarried;
    const std::string& input = line.input;
    page.Raw("<tr");
    page.Attribute("data-path", input);
    page.Attribute("data-status", name);
    page.Attribute("data-person", status != nullptr && status->needsPerson ? "1" : "0");
    // The cell shows words such as "95 (80 to retype)", so the bare number is kept here; -1 sets a
    // file without a count apart from one with 0.
    page.Attribute("data-notcarried", notCarried ? std::to_string(*notCarried) : "-1");
    page.Raw("><td data-label=\"Return\" class=\"path\">");
    page.Text(input);
    page.Raw("</td><td data-label=\"Status\">");
    // Add lets no unknown status in, but a list filled in another way still shows the name as it
    // stands.
    page.Text(status != nullptr ? status->words : name);
    page.Raw("</td><td data-label=\"Values not carried\" class=\"num\">");
    page.Text(NotCarriedCell(line));
    page.Raw("</td><td data-label=\"Open\">");
    WriteLinks(page, line, meta);
    page.Raw("</td></tr>\n");
    page.Flush();
  }
  page.Raw("</tbody>\n</table>\n</section>\n");
}

}  // namespace

// "RETURN is damaged " becomes "The return is damaged." The placeholders are replaced first, as
// they are known by their capitals, and trailing spaces go before the last character is judged.
// Only a to z are raised, so a letter of several bytes is not broken.
std::string ReasonSentence(std::string_view message) {
  std::string sentence = Plain(message);
  while (!sentence.empty() && sentence.back() == ' ') sentence.pop_back();
  if (sentence.empty()) return sentence;
  if (sentence[0] >= 'a' && sentence[0] <= 'z') sentence[0] = static_cast<char>(sentence[0] - 'a' + 'A');
  if (sentence.back() != '.' && sentence.back() != '?' && sentence.back() != '!') sentence.push_back('.');
  return sentence;
}

// False means that the line was not taken: it is no object, has no input path or has a status the
// table lacks. The list is then unchanged.
bool OverviewFiles::Add(const json& line, const std::string& folder) {
  if (!line.is_object()) return false;
  // The exact bytes, where the line has them, tell two names apart that show
  // alike; the links need them from here.
  std::optional<std::string> path = GetPath(line, "input");
  std::optional<std::string> report = GetPath(line, "report");
  // The values go in by position, so their order must follow the fields of OverviewFile. The input
  // is kept twice, as text to show and as the resolved path that links and duplicates go by.
  OverviewFile file{Text(line, "input"), path ? PathFromRecord(*path, folder) : "", Text(line, "status"),
                    Text(line, "message"), report ? PathFromRecord(*report, folder) : "", Total(line, "notRead"),
                    Total(line, "nothingToEnter")};
  const StatusWords* status = StatusOf(file.status);
  if (file.path.empty() || status == nullptr) return false;
  // Only the returns that need a person show their message.
  if (!status->needsPerson) file.message = std::string();
  // The index is the size before the push, which is where a new file lands. If A failed, B was
  // converted and a later line has A converted, A keeps its first place with the new result. The
  // path is used here before the file is moved from.
  const auto [found, added] = at_.try_emplace(file.path, files_.size());
  if (added) {
    files_.push_back(std::move(file));
  } else {
    files_[found->second] = std::move(file);
  }
  return true;
}

bool RenderOverview(const std::vector<OverviewFile>& files, const OverviewMeta& meta, const PageSink& out) {
  PageWriter page(out);
  const Tally tally = TallyOf(files);
  WriteHead(page, meta);
  page.Raw("<main>\n");
  WriteHeader(page, files, tally, meta);
  WriteNeedsPerson(page, files, tally, meta);
  WriteEveryFile(page, files, meta);
  page.Raw("</main>\n");
  EndPage(page, kOverviewScript);
  // Forces out what the writer still holds. It has to come before ok(), or a failure to write the
  // last piece would go unreported.
  page.Flush(true);
  return page.ok();
}

std::string RenderOverview(const std::vector<OverviewFile>& files, const OverviewMeta& meta) {
  std::string text;
  // This sink takes whatever it is given, so the result is not looked at; the whole page is held
  // in memory.
  RenderOverview(files, meta, [&text](std::string_view piece) {
    text += piece;
    return true;
  });
  return text;
}

}  // namespace lx::cli
