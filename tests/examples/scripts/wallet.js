// The wallet's slots by name, in the temporary home the test gives as the first argument.
expect(wallet.isLocked(), true, "a new wallet locked");
expect(wallet.getPassword("radio"), "", "a password of a locked wallet");
expect(wallet.setPassword("radio", "channel 7"), false, "storing into a locked wallet");
expect(wallet.lastErrorString(), "Database locked", "the error of storing into a locked wallet");

expect(wallet.unlock("operator", "s3cret"), true, "unlocking a wallet that does not exist yet");
expect(wallet.setPassword("radio", "channel 7"), true, "storing a password");
expect(wallet.getPassword("radio"), "channel 7", "the password stored");
expect(wallet.fileName().indexOf(arguments[0] + "/"), 0, "the wallet file " + wallet.fileName());

wallet.lock();
expect(wallet.isLocked(), true, "the wallet after lock()");
expect(wallet.unlock("operator", "wrong"), false, "unlocking with a wrong password");
expect(wallet.lastErrorString(), "Incorrect password", "the error of a wrong password");
expect(wallet.unlock("operator", "s3cret"), true, "unlocking with the right password");
expect(wallet.getPassword("radio"), "channel 7", "the password read back from the file");
expect(wallet.setPassword("radio", ""), true, "removing a password");
expect(wallet.getPassword("radio"), "", "a removed password");
print("passed");
