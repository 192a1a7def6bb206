function y = rangesum(n)
y = 0;
if n > 0
  for k = 1:rangesum(n - 1) + 1
    y = y + k;
  end
end
