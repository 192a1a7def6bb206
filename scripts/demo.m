% A short tour of the engine, run by scripts/start.sh until the IDE exists.
A = [4 -2; 1 1]
lambda = _eig(A)
[T, U] = _schur(A)
b = [2; 3];
x = A \ b
residual = A*x - b
s = 0;
for k = 1:10
  s = s + k^2;
end
s
t = 0:0.25:1
y = _fft([1 0 0 0])
z = [1+2i, 3-4i]'
format long
pi
format
name = 'numora'
