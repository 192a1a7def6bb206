function y = ptr(s)
% PTR  Amplitude and phase in degrees (one row of 2n values, the amplitudes
% first) to real and imaginary parts (one row of 2n values).
n = length(s) / 2;
a = s(1:n);
p = s(n+1:2*n) * pi / 180;
y = [a .* cos(p) a .* sin(p)];
