function y = wfft(x)
% WFFT  Spectrum of a row of n samples as one row of 2n values: the real parts
% of the discrete Fourier transform, then its imaginary parts.
f = _fft(x(:)');
y = [real(f) imag(f)];
