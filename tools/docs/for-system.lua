-- Keeps the passages written for one system and drops those written for the
-- other, so that one document serves Linux and Windows:
--   ::: {.linux}      ... :::   and   [words]{.linux}
--   ::: {.windows}    ... :::   and   [words]{.windows}
-- The system is the metadata value "system" (pandoc -M system=windows);
-- without one, the document is the Linux one. Passages marked {.manual} are
-- kept only in the manual page (-M manual=true).
local wanted = "linux"
local manual = false
local systems = { linux = true, windows = true }

local function choose(element)
  -- The manual's filter has dropped these where it must; elsewhere they are
  -- the document's own words.
  if element.classes:includes("details") then return element.content end
  if element.classes:includes("manual") then
    if manual then return element.content end
    return {}
  end
  for _, class in ipairs(element.classes) do
    if systems[class] then
      if class == wanted then return element.content end
      return {}
    end
  end
  return nil
end

return {
  { Meta = function(meta)
      if meta.system then wanted = pandoc.utils.stringify(meta.system) end
      manual = meta.manual ~= nil
      if not systems[wanted] then error("for-system.lua: no system named " .. wanted) end
    end },
  { Div = choose, Span = choose },
}
