function y = kbinput(v)
keyboard
y = v * 2;
