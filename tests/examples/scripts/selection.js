// One selection: a view's selection model, the shared one, the objects' "selected", the map.
function withoutCounts(rows) {
    return rows.map(function (row) { return row.replace(/\(\d+\)\//g, "/"); }).join();
}
function selectedIds() {
    return kernel.selection().map(function (object) { return object.id; }).join();
}

var first = TreeItem.new_ObjectTreeItem(kernel);
first.id = "QS-1";
var second = TreeItem.new_ObjectTreeItem(kernel);
second.id = "QS-2";
model.addObjects("Selection tests", [first, second]);
var view = kernel.createSelectionModel();
function rowInView(path) {
    return view.model.mapFromSource(indexOf(path));
}

expect(selectedIds(), "", "selection at start");
view.select(rowInView("Selection tests/QS-1"), 3);
expect(selectedIds(), "QS-1", "selection after choosing QS-1");
expect(first.selected, true, "QS-1 selected");
expect(selectionModel.selectedRows().length, 1, "rows of the shared selection model");
expect(withoutCounts(host.selectedRows(0)), "Selection tests/QS-1", "selected rows of the first view");
expect(withoutCounts(host.selectedRows(1)), "Selection tests/QS-1", "selected rows of the second view");

view.select(rowInView("Selection tests/QS-2"), 3);
expect(selectedIds(), "QS-2", "selection after choosing QS-2 instead");
expect(first.selected, false, "QS-1 once deselected");
expect(second.selected, true, "QS-2 selected");

var detector = objectAt("Zones/North/D-N01");
expect(host.clickSymbol(detector), true, "D-N01's symbol selected by a click");
expect(selectedIds(), "D-N01", "selection after the click on the map");
expect(detector.selected, true, "D-N01 selected");
expect(second.selected, false, "QS-2 after the click on the map");
expect(withoutCounts(host.selectedRows(0)), "Zones/North/D-N01", "the first view after the click");
expect(withoutCounts(host.selectedRows(1)), "Zones/North/D-N01", "the second view after the click");
print("passed");
