function y = rtp(s)
% RTP  Real and imaginary parts (one row of 2n values) to amplitude and phase
% in degrees (one row of 2n values, the amplitudes first).
n = length(s) / 2;
r = s(1:n);
m = s(n+1:2*n);
y = [sqrt(r .* r + m .* m) atan2(m, r) * 180 / pi];
