-- Calls whose result is the value of their last expression. A Lua function gives its
-- result only through `return`, so this is the same code as call-return.lua; the pair
-- exists for the interpreters where `return` is optional.
local function step(acc, i)
  return (acc + i) % 1000003
end

local acc = 0
for i = 1, 5000000 do
  acc = step(acc, i)
end
print(acc)
