% A function that gives its argument, but for more than one number (the
% 22 values SetVar sends) says "spinning" and never ends.
function y = spin2(x)
  if length(x) > 1
    disp('spinning')
    while 1
    end
  end
  y = x;
