function y = norm2(x)
% NORM2  Amplitude and phase (one row of 2n values) as one row, the phase held
% within -180 ... 180 degrees.
y = real(x);
y = y(:)';
n = length(y) / 2;
p = y(n+1:2*n);
p = p - 360 * round(p / 360);
y = [y(1:n) p];
