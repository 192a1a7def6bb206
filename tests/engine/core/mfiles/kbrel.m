function kbrel()
keyboard
