-- Inner loops left by `break` (compare with loop-plain).
local acc = 0
for i = 1, 2000000 do
  local j = 0
  while true do
    j = j + 1
    if (i + j) % 7 == 0 then
      break
    end
  end
  acc = acc + j
end
print(acc)
