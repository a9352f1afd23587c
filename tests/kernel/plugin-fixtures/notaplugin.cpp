// A plain shared library: the plug-in loader must report it and carry on.
extern "C" int roadTestsNotAPlugin()
{
    return 42;
}
