-- Parsing a few megabytes of records with string patterns, checking that the whole text
-- follows the grammar and summing what it holds.
local file = assert(io.open("parse-input.txt", "rb"))
local text = file:read("a")
file:close()

local records, tags, total = 0, 0, 0
local pos = 1
local ok = true
while pos <= #text do
  local _, last, tag_list, score =
    text:find("^id=%d+;name=%l+;tags=([%l,]+);score=(%d+)\n", pos)
  if not last then
    ok = false
    break
  end
  local count = 0
  for _ in tag_list:gmatch("%l+") do
    count = count + 1
  end
  local _, commas = tag_list:gsub(",", "")
  if commas ~= count - 1 then
    ok = false
    break
  end
  records = records + 1
  tags = tags + count
  total = total + tonumber(score)
  pos = last + 1
end
ok = ok and records > 0
print(ok, records, tags, total)
