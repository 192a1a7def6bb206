function x = wifft(s)
% WIFFT  The n time samples (a row) of a spectrum given as one row of 2n values,
% the real parts then the imaginary parts. The built-in inverse is unscaled.
n = length(s) / 2;
c = s(1:n) + i * s(n+1:2*n);
x = real(_ifft(c)) / n;
