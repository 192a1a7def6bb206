function y = wfft(x)
% WFFT  Spectrum of a row of n samples as one row of 2n values: the real parts
% of the discrete Fourier transform, then its imaginary parts.
if iscol(x)
  x = x';
end
f = fft(x);
y = [real(f) imag(f)];
