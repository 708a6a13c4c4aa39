/*
 * Both ways of selecting a form share one remembered name and counter. SelectForm loads the newest
 * form of a code and sets the counter to 0, while SelectNextInstance uses it to step through the
 * matches in file order, one further for each repeated call with the same code. On that walk
 * parent forms overwrite the stored copy numbers as they pass.
 */
#include "speed/literal_selection.h"

#include "decode/parent_walk.h"
#include "decode/record_tags.h"

namespace lx::test {

const SourceForm* LiteralFieldIndex::NewestByWalk(std::string_view code) const {
  // The code counts only up to its first NUL, so "AB\0C" finds a form "AB".
  const size_t nul = code.find('\0');
  const std::string_view wanted = nul == std::string_view::npos ? code : code.substr(0, nul);
  for (int32_t i = forms_.count() - 1; i >= 0; --i) {
    if (forms_.InFileOrder(i).code == wanted) return &forms_.InFileOrder(i);
  }
  return nullptr;
}

int LiteralFieldIndex::SelectForm(std::string_view code) {
  selectionName_ = std::string(code);
  selectionCounter_ = 0;
  const SourceForm* form = NewestByWalk(code);
  if (form == nullptr) return 0;
  tables_.LoadTriples(*form, false);
  tables_.LoadTexts(*form);
  const ByteBuffer* names = form->nameTables.Newest();
  if (names != nullptr && names->capacity() != 0 && names->capacity() % kNameEntrySize == 0) {
    if (!tables_.LoadNames(*names)) return 0;
  }
  return 1;
}

bool LiteralFieldIndex::PassParent(const SourceForm& form) {
  if (!tables_.LoadFormTables(form)) return false;
  if (tables_.valuesLoaded() && tables_.namesLoaded()) {
    const uint32_t field = tables_.FieldNumberOf(ParentWalk::kCopyNumberField);
    if (field != kNoField) {
      const int32_t v = tables_.FindValue(field, 0);
      // With no value found, the number from an earlier parent stays.
      if (v != kNoValue)
        (ParentKindOf(form.code) == ParentKind::kHomeOffice ? f8829CopyNumber_
                                                            : parentCopyNumber_) = v;
    }
  }
  tables_.ReleaseAll();
  return true;
}

int LiteralFieldIndex::SelectNextInstance(std::string_view code, int32_t* parentCopyNumber,
                                          bool prefix, int32_t* f8829CopyNumber) {
  if (selectionName_ && *selectionName_ == code) {
    // The third call in a row has counter 2, skips two matches and takes the third. Right after
    // SelectForm with the same code, the first call already takes the second match.
    ++selectionCounter_;
  } else {
    selectionName_ = std::string(code);
    selectionCounter_ = 0;
  }
  int32_t k = selectionCounter_;
  const SourceForm* result = nullptr;
  for (int32_t i = 0; i < forms_.count() && result == nullptr; ++i) {
    const SourceForm& form = forms_.InFileOrder(i);
    // Runs before the match test, so a selected parent form reports its own copy number.
    if (ParentKindOf(form.code) != ParentKind::kNone && !PassParent(form)) return 0;
    const bool matches = prefix ? form.code.starts_with(code) : form.code == code;
    if (!matches) continue;
    if (k == 0) {
      result = &form;
    } else {
      --k;
    }
  }
  if (result == nullptr) return 0;
  if (parentCopyNumber != nullptr) *parentCopyNumber = parentCopyNumber_;
  if (f8829CopyNumber != nullptr) *f8829CopyNumber = f8829CopyNumber_;
  return tables_.LoadFormTables(*result) ? 1 : 0;
}

}  // namespace lx::test
