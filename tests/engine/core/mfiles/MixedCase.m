function y = MixedCase()
y = 7;
