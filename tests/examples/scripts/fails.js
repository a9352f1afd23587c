// A wrong answer: the host must exit non-zero and name this line.
expect(1 + 1, 3, "one and one");
print("not reached");
