// A first look at the workstation, for a newcomer without a screen (./run demo runs it then):
//   road-workstation --script tour.js [picture.png]
// It prints what the window shows, clicks a symbol on the map, shows where the selection went,
// and saves the window as a picture (workstation.png unless named).

function cell(parent, row, column) {
    var index = parent ? model.index(row, column, parent) : model.index(row, column);
    var text = model.data(index);
    return text === undefined ? "" : String(text);
}

function printRows(parent, indent) {
    var rows = parent ? model.rowCount(parent) : model.rowCount();
    for (var row = 0; row < rows; ++row) {
        var line = indent + cell(parent, row, 0);
        for (var column = 1; column < 3; ++column) {
            if (cell(parent, row, column))
                line += " | " + cell(parent, row, column);
        }
        print(line);
        printRows(parent ? model.index(row, 0, parent) : model.index(row, 0), indent + "    ");
    }
}

print("Plug-ins loaded from the \"plugins\" folder:");
kernel.plugins().forEach(function (plugin) {
    print("    " + kernel.objectClassName(plugin) + " from " + plugin.plugin_dir);
    print("        features " + host.features(plugin));
});

print("");
print("The tree, as both tree views show it (section(rows), then id | description | reading):");
printRows(null, "    ");

print("");
print("The map's layers, topmost first:");
scene.layers().sort(function (a, b) { return b.z - a.z; }).forEach(function (layer) {
    print("    " + layer.name + "  z " + layer.z.toFixed(1) + (layer.visible ? "  shown" : "  hidden"));
});

var detector = kernel.plugin("TrafficPlugin").findChild("D-N03");
print("");
print("Readings change every second: " + detector.id + " reads " + detector.reading + ",");
host.wait(1100);
print("    a second later " + detector.reading + ".");

host.setFilter(1, "S-");
print("");
print("The second tree view filtered by \"S-\", signals only (their sections stay): "
      + host.rowCount(1) + " rows.");

var signal = kernel.plugin("TrafficPlugin").findChild("S-N01");
print("");
print("A click on the map symbol of signal " + signal.id + " (" + signal.description + "):");
host.clickSymbol(signal);
var selection = kernel.selection();
print("    kernel.selection() holds " + selection.length + " object(s): "
      + selection.map(function (object) { return object.id; }).join(", "));
print("    " + signal.id + ".selected is " + signal.selected);
print("    selected in the first tree view: " + host.selectedRows(0).join(", "));
print("    selected in the second tree view: " + host.selectedRows(1).join(", "));
print("    the status bar counts the selection.");

var file = arguments.length > 0 ? arguments[0] : "workstation.png";
var saved = host.saveScreenshot(file);
if (!saved)
    throw new Error("cannot write " + file);
print("");
print("Screenshot of the window: " + saved);
