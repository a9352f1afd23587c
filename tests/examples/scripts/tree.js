// Sections and objects made by name show in both tree views, which filter recursively.
model.addSection("Tests/Empty");
var first = TreeItem.new_ObjectTreeItem(kernel);
first.id = "QX-1";
first.description = "first test object";
var second = TreeItem.new_ObjectTreeItem(kernel);
second.id = "QX-2";
var part = TreeItem.new_ObjectTreeItem(first);
part.id = "QX-1a";
model.addObjects("Tests/Zone A", [first, second]);

expect(model.sections.indexOf("Tests") >= 0, true, "Tests among the sections " + model.sections);
expect(model.rowCount(indexOf("Tests")), 2, "sections below Tests");
expect(model.data(indexOf("Tests/Zone A")), "Zone A(2)", "a section's text");
expect(objectAt("Tests/Zone A/QX-1").description, "first test object", "the object of row QX-1");
expect(objectAt("Tests/Zone A/QX-1/QX-1a").id, "QX-1a", "a child object's row");

var shown = host.rowCount(0);
expect(host.rowCount(1), shown, "rows of the second view");
host.setFilter(0, "qx-2");
expect(host.rowCount(0), 3, "rows left by the filter: Tests, Zone A and QX-2");
expect(host.rowCount(1), shown, "rows of the unfiltered view");
host.setFilter(0, "");
expect(host.rowCount(0), shown, "rows once the filter is cleared");

TreeItem.delete_ObjectTreeItem(second);
host.wait(0);
expect(indexOf("Tests/Zone A/QX-2"), null, "the row of a deleted object");
expect(host.rowCount(0), shown - 1, "rows after the deletion");
model.removeSection("Tests");
expect(indexOf("Tests"), null, "a removed section");
print("passed");
