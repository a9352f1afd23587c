// Run before each of the workstation's script tests: a wrong answer throws, and the host then
// exits non-zero, naming the file and line.
function expect(actual, expected, what) {
    if (actual !== expected)
        throw new Error(what + ": expected " + expected + ", got " + actual);
}

// A section's row reads "Name(n)", n being its number of rows; paths name the section alone.
function rowText(index) {
    return String(model.data(index)).replace(/\(\d+\)$/, "");
}

// The model index of a path of column-0 texts such as "Zones/North", or null.
function indexOf(path) {
    var parent = null;
    var names = path.split("/");
    for (var i = 0; i < names.length; ++i) {
        var rows = parent ? model.rowCount(parent) : model.rowCount();
        var found = null;
        for (var row = 0; row < rows && !found; ++row) {
            var index = parent ? model.index(row, 0, parent) : model.index(row, 0);
            if (rowText(index) === names[i])
                found = index;
        }
        if (!found)
            return null;
        parent = found;
    }
    return parent;
}

// The bound object of a row: the model hands it out under Qt::UserRole (256).
function objectAt(path) {
    var index = indexOf(path);
    return index ? model.data(index, 256) : null;
}
