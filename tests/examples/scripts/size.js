// The window's size, for comparing with the screenshot's.
print("window " + window.width + "x" + window.height);
