-- Makes the manual page out of the CLI's reference: NAME, then SYNOPSIS (the
-- reference's first code block, the commands' usage lines), DESCRIPTION (the
-- paragraphs around it), OPTIONS (read from the file named by the metadata
-- value "options", which `lximport help --man-options` writes from the
-- command table) and the reference's sections, their headings as a manual
-- writes them. Passages marked {.details} (the internals a user does not
-- need) stay in the reference only.
local name = "lximport \\- convert (one by one or in a batch, with an overview), report on, "
  .. "inspect, pack and unpack tax return files"

local function sections(blocks)
  -- "##" becomes a section, "###" a subsection; sections are in capitals.
  return blocks:walk({
    Header = function(header)
      header.level = header.level - 1
      if header.level == 1 then
        header.content = pandoc.Inlines(pandoc.utils.stringify(header.content):upper())
      end
      return header
    end,
  })
end

local function without_details(blocks)
  return blocks:walk({
    Div = function(div)
      if div.classes:includes("details") then return {} end
    end,
    Span = function(span)
      if span.classes:includes("details") then return {} end
    end,
  })
end

function Pandoc(doc)
  local blocks = without_details(doc.blocks)
  local out = pandoc.Blocks({ pandoc.Header(1, "NAME"), pandoc.RawBlock("man", name) })
  local description = pandoc.Blocks({})
  local synopsis = nil
  local i = 1
  while i <= #blocks do
    local block = blocks[i]
    if block.t == "Header" and block.level == 1 then
      -- the title: the page has its own
    elseif block.t == "Header" then
      break
    elseif block.t == "CodeBlock" and not synopsis then
      synopsis = block
    else
      description:insert(block)
    end
    i = i + 1
  end
  if not synopsis then error("manual.lua: the reference has no synopsis block") end
  out:insert(pandoc.Header(1, "SYNOPSIS"))
  out:insert(synopsis)
  out:insert(pandoc.Header(1, "DESCRIPTION"))
  out:extend(description)
  local path = pandoc.utils.stringify(doc.meta.options or "")
  if path == "" then error("manual.lua: no options file (-M options=FILE)") end
  local file = assert(io.open(path, "r"))
  local options = pandoc.read(file:read("a"), "markdown").blocks
  file:close()
  out:extend(sections(options))
  local rest = pandoc.Blocks({})
  for k = i, #blocks do rest:insert(blocks[k]) end
  out:extend(sections(rest))
  doc.meta.options = nil
  return pandoc.Pandoc(out, doc.meta)
end
