-- Serialising a large nested table to source text, five times. Lua has no serialiser of its
-- own: this is the usual recursive one appending to a parts table.
-- The printed size leaves out the separators between values, which differ by language
-- ("," here), so that every language prints the same number.
local function mold(value)
  local out, n = {}, 0
  local function put(item)
    if type(item) == "table" then
      n = n + 1
      out[n] = "{"
      for i, element in ipairs(item) do
        if i > 1 then
          n = n + 1
          out[n] = ","
        end
        put(element)
      end
      n = n + 1
      out[n] = "}"
    elseif type(item) == "string" then
      n = n + 1
      out[n] = string.format("%q", item)
    else
      n = n + 1
      out[n] = tostring(item)
    end
  end
  put(value)
  return table.concat(out)
end

local values = {}
for i = 1, 100000 do
  values[i] = { i, "s" .. i, (i * 7) % 1000 }
end
local text
for _ = 1, 5 do
  text = mold(values)
end
local separators = 3 * #values - 1
print(#values, #text - separators)
