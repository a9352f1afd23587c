// Layers made by name: stacking, visibility, and the layers panel following both.
var before = host.layerRows().length;
var upper = scene.addLayer("Test upper");
var lower = scene.addLayer("Test lower", false);
expect(upper.visible, true, "a layer made visible");
expect(lower.visible, false, "a layer made hidden");
expect(lower.z < upper.z, true, "a newer layer lies below the older ones");
expect(scene.addLayer("Test upper", false).visible, true, "an existing layer asked for again");
expect(scene.layer("Test lower").name, "Test lower", "a layer found by name");

var rows = host.layerRows();
expect(rows.length, before + 2, "rows of the layers panel");
expect(rows[before], "Test upper", "the panel's row for the upper layer");
expect(rows[before + 1], "Test lower (hidden)", "the panel's last row, the lowest layer");

lower.visible = true;
expect(host.layerRows()[before + 1], "Test lower", "the panel after the layer was shown");
host.setLayerChecked(before, false);
expect(upper.visible, false, "the upper layer after its check box was cleared");
upper.z = 10;
expect(host.layerRows()[0], "Test upper (hidden)", "the panel's first row after restacking");

upper.deleteLater();
host.wait(0);
expect(scene.layer("Test upper"), null, "a deleted layer");
expect(host.layerRows().join().indexOf("Test upper"), -1, "the panel after the deletion");
expect(host.layerRows().length, before + 1, "rows of the layers panel at the end");
print("passed");
