// The example plug-in, loaded by the kernel from the folder given as the second argument.
var traffic = kernel.plugin("TrafficPlugin");
expect(traffic !== null, true, "TrafficPlugin among " + kernel.plugins());
expect(kernel.objectClassName(traffic), "TrafficPlugin", "the plug-in's class name");
expect(traffic.plugin_dir, arguments[1], "the plug-in's folder");
expect(traffic.detectors, true, "the detectors feature");
expect(traffic.signals, true, "the signals feature");

expect(objectAt("Zones/North/D-N01").id, "D-N01", "a detector in the tree");
expect(objectAt("Zones/Centre/S-C01").id, "S-C01", "a signal in the tree");
expect(host.layerRows().join(), "Roads,Detectors,Signals", "the plug-in's layers, topmost first");
print("passed");
