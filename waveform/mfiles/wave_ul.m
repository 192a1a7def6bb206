function [b, b_2] = wave_ul(path)
% WAVE_UL  [b, b_2] = wave_ul('path') reads the WAVE file at path: b holds the
% samples of its first channel and b_2 those of its second (or of the first
% again for a mono file), each as a row.
h = _devopen('MMIO', 'wave_ul', path);
s = _devread(h, 1);
_devclose(h);
b = s(1, :);
[r, c] = size(s);
if r > 1
  b_2 = s(2, :);
else
  b_2 = b;
end
