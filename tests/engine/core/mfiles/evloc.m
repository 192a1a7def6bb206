function r = evloc(g)
r = eval('g * 2');
