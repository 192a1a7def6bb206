function r = recurse(n)
if n > 0
  r = recurse(n - 1) + 1;
else
  r = 0;
end
