/*
 * Runs Road::Kernel against plug-in folders built afresh for each case and checks what it loads,
 * stores, reports and destroys. Cases copy fixture libraries into a temporary folder, make it or a
 * folder below it the working directory, and construct a kernel, whose constructor does the
 * searching and loading. Results are read back through the kernel's methods, its meta-object, the
 * settings store, and the titles and texts of dialogs closed by a timer. The working directory,
 * the settings path and PATH belong to the whole process, so the order of setup, kernel and
 * restore matters. One group of cases starts a separate probe program instead, because the
 * application directory has to differ.
 */
#include "support/pluginsearch.h"

#include <road/kernel.h>
#include <road/userwallet.h>

#include <QtCore/QDir>
#include <QtCore/QMetaMethod>
#include <QtCore/QMetaProperty>
#include <QtCore/QPointer>
#include <QtCore/QProcess>
#include <QtCore/QScopeGuard>
#include <QtCore/QSettings>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtTest/QtTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialog>
#include <QtWidgets/QTextEdit>

#include <memory>

namespace {

const QString pluginSuffix = QStringLiteral(".so");

// The macro is a string literal, so the slash is joined to it at compile time. The name comes
// without suffix: "twinfirst" gives the folder, then "/twinfirst.so".
QString fixture(const char *name)
{
    return QStringLiteral(ROAD_TEST_PLUGIN_DIR "/") + QLatin1String(name) + pluginSuffix;
}

// An empty array counts as success, since writing it returns 0 and its size is 0. The file is
// closed when the function returns, so the bytes are in place before a kernel looks at them.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Opens the same store the kernel under test uses. It depends on the names set in initTestCase()
// and the path set in init(), so it must not be called before both have run.
QSettings storeSettings()
{
    return QSettings(QSettings::IniFormat, QSettings::UserScope,
                     QCoreApplication::organizationName(), QCoreApplication::applicationName());
}

// Closes every modal dialog that appears while it lives and remembers its title and text.
class DialogCloser : public QObject
{
public:
    DialogCloser()
    {
        // A modal dialog blocks its caller in a nested event loop, which still delivers timer
        // events. That is how a dialog opened inside the kernel's constructor gets closed and the
        // constructor can go on.
        connect(&timer, &QTimer::timeout, this, [this] {
            // Gives null both when nothing modal is open and when the modal widget is no QDialog;
            // the next tick simply looks again.
            auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            auto *text = dialog->findChild<QTextEdit *>();
            // The entry is taken before closing, while title and text can still be read. A dialog
            // without a text edit is remembered with an empty text, so it still counts as seen.
            seen << qMakePair(dialog->windowTitle(), text ? text->toPlainText() : QString());
            dialog->close();
        });
        timer.start(20);
    }

    QList<QPair<QString, QString>> seen;

private:
    // Declared after the list, hence destroyed before it: no tick can append to a list that is
    // already gone.
    QTimer timer;
};

} // namespace

// QtTest calls the private slots in the order of their declaration. init() and cleanup() run
// around each test function, and again for each row that a function's _data slot supplies.
class TestKernel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void metaObjectInterface();
    void servicesExist();
    void noPluginDirectory();
    void loadsInCaseInsensitiveOrderWithFeatures();
    void lookupByClassName();
    void settingsSwitchLibrariesAndFeatures_data();
    void settingsSwitchLibrariesAndFeatures();
    void featureNamesTakenAsWritten();
    void loadErrorsAreShownAndDoNotStopLoading();
    void hostilePluginFolder();
    void nearestPluginDirectoryWins_data();
    void nearestPluginDirectoryWins();
    void applicationDirectoryIsSearchedSecond_data();
    void applicationDirectoryIsSearchedSecond();
    void additionalPathExtendsSearchPath();
    void getWidgetThroughMetaObject();
    void objectClassName();
    void destructionOrder();

private:
    // Copies fixture libraries into DIR/plugins under the given file names.
    QDir makePlugins(const QString &dir, const QList<QPair<const char *, QString>> &files);
    // A kernel whose working directory is DIR.
    std::unique_ptr<Road::Kernel> kernelIn(const QString &dir);

    // Root of everything a case writes: the settings, the working folders and the copied
    // libraries. Replaced for each case, so no stored switch or plug-in reaches the next one.
    std::unique_ptr<QTemporaryDir> tmp;
    // Every modal dialog of a case lands here, so that an unexpected one fails the case instead
    // of hanging it; a case that expects dialogs takes them out of `seen`.
    std::unique_ptr<DialogCloser> dialogs;
    // Where the test was started, kept because kernelIn() moves the whole process.
    QString savedCwd;
};

void TestKernel::initTestCase()
{
    QCoreApplication::setOrganizationName(QStringLiteral("RoadTests"));
    QCoreApplication::setApplicationName(QStringLiteral("KernelTest"));
    savedCwd = QDir::currentPath();
    // The kernel also looks for a plug-in folder in the ancestors of its two starting points. One
    // lying above the temporary folder or above this program would be picked up by cases that
    // expect none, so the run stops here with the folder's name.
    for (const QString &start : {QDir::tempPath(), QCoreApplication::applicationDirPath()}) {
        const QString found = pluginFolderAbove(start);
        QVERIFY2(found.isEmpty(), qPrintable(QStringLiteral("%1 would be searched before the test's own folders").arg(found)));
    }
}

void TestKernel::init()
{
    tmp.reset(new QTemporaryDir);
    QVERIFY(tmp->isValid());
    // A changed path applies only to QSettings objects made afterwards, so this has to come before
    // any store or kernel of the case.
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, tmp->filePath(QStringLiteral("settings")));
    // Most cases start their kernel here. It begins without a plug-in folder; a case that wants
    // one calls makePlugins().
    QVERIFY(QDir().mkpath(tmp->filePath(QStringLiteral("work"))));
    dialogs.reset(new DialogCloser);
}

void TestKernel::cleanup()
{
    // Cases that expect a dialog have emptied the list by now, so whatever is left was unexpected.
    // value(0) yields an empty pair for an empty list, which keeps building the message harmless
    // when there is nothing to report.
    QVERIFY2(dialogs->seen.isEmpty(), qPrintable(QStringLiteral("unexpected dialog \"%1\"").arg(dialogs->seen.value(0).first)));
    dialogs.reset();
    // Leave the case's folder before it is deleted, or the process would stand in a directory that
    // no longer exists.
    QDir::setCurrent(savedCwd);
    tmp.reset();
}

// Creates DIR too if it is missing, as mkpath makes all parents. The second name of each pair is
// the name in the folder; it decides the load order and the settings key, independently of the
// fixture's own name.
QDir TestKernel::makePlugins(const QString &dir, const QList<QPair<const char *, QString>> &files)
{
    QDir plugins(dir);
    plugins.mkpath(QStringLiteral("plugins"));
    plugins.cd(QStringLiteral("plugins"));
    for (const auto &file : files) {
        // QFile::copy does not overwrite, so a target name may be used once per folder. A failed
        // copy only warns; the case then fails on the plug-ins it misses.
        if (!QFile::copy(fixture(file.first), plugins.filePath(file.second)))
            qWarning("cannot copy %s", file.first);
    }
    return plugins;
}

// The directory must exist and must be set before construction, because the constructor already
// searches from it. It stays the working directory until the next call or cleanup().
std::unique_ptr<Road::Kernel> TestKernel::kernelIn(const QString &dir)
{
    QDir::setCurrent(dir);
    return std::make_unique<Road::Kernel>();
}

void TestKernel::metaObjectInterface()
{
    const QMetaObject &meta = Road::Kernel::staticMetaObject;
    QCOMPARE(meta.className(), "Road::Kernel");

    const QList<QPair<QByteArray, QByteArray>> methods = {
        {"plugins()", "QObjectList"},
        {"createSelectionModel(QAbstractItemView*)", "QItemSelectionModel*"},
        {"createSelectionModel()", "QItemSelectionModel*"},
        {"plugin(QString)", "QObject*"},
        {"getWidget(WId)", "QWidget*"},
        {"objectClassName(QObject*)", "QString"},
        {"selection()", "QList<QObject*>"},
    };
    // The offset skips what is inherited from QObject, so only the kernel's own methods count.
    // Together with the loop this pins number, order and spelling: adding, renaming or reordering
    // an invokable method fails here.
    QCOMPARE(meta.methodCount() - meta.methodOffset(), methods.size());
    for (int i = 0; i < methods.size(); ++i) {
        const QMetaMethod method = meta.method(meta.methodOffset() + i);
        QCOMPARE(method.methodSignature(), methods[i].first);
        QCOMPARE(QByteArray(method.typeName()), methods[i].second);
        // Method, as opposed to Signal or Slot, is what Q_INVOKABLE yields; turning one of these
        // into a slot would fail.
        QCOMPARE(method.methodType(), QMetaMethod::Method);
        QCOMPARE(method.access(), QMetaMethod::Public);
    }

    const QList<QPair<QByteArray, QByteArray>> properties = {
        {"itemModel", "QObject*"}, {"selectionModel", "QObject*"}, {"graphicsScene", "QObject*"},
        {"wallet", "QObject*"},    {"moduleVersion", "QString"},
    };
    QCOMPARE(meta.propertyCount() - meta.propertyOffset(), properties.size());
    for (int i = 0; i < properties.size(); ++i) {
        const QMetaProperty property = meta.property(meta.propertyOffset() + i);
        QCOMPARE(QByteArray(property.name()), properties[i].first);
        QCOMPARE(QByteArray(property.typeName()), properties[i].second);
        // All five properties are read-only and announce no change.
        QVERIFY(property.isReadable());
        QVERIFY(!property.isWritable());
        QVERIFY(!property.hasNotifySignal());
    }
    QCOMPARE(meta.classInfoCount() - meta.classInfoOffset(), 0);
}

void TestKernel::servicesExist()
{
    auto kernel = kernelIn(tmp->filePath(QStringLiteral("work")));
    QVERIFY(kernel->isValid());
    QVERIFY(kernel->plugins().isEmpty());
    QCOMPARE(kernel->property("moduleVersion").toString(), QStringLiteral("2.3.47"));

    QAbstractItemModel *model = kernel->itemModel();
    QVERIFY(model);
    QCOMPARE(model->metaObject()->className(), "Road::ItemModel");
    QCOMPARE(kernel->selectionModel()->model(), model);
    // The selection model is a child of the item model, so it is deleted along with it;
    // destructionOrder() relies on this.
    QCOMPARE(kernel->selectionModel()->parent(), model);
    QCOMPARE(kernel->graphicsScene()->metaObject()->className(), "Road::Scene");
    QCOMPARE(kernel->graphicsScene()->itemIndexMethod(), QGraphicsScene::NoIndex);
    QVERIFY(qobject_cast<UserWallet *>(kernel->wallet()));

    // The properties must hand out the very objects the C++ getters return, compared by address.
    QCOMPARE(kernel->property("itemModel").value<QObject *>(), model);
    QCOMPARE(kernel->property("selectionModel").value<QObject *>(), kernel->selectionModel());
    QCOMPARE(kernel->property("graphicsScene").value<QObject *>(), kernel->graphicsScene());
    QCOMPARE(kernel->property("wallet").value<QObject *>(), kernel->wallet());
    // Looking up a name nobody registered gives UnknownType, so this shows that QPicture can be
    // found by its name once a kernel exists.
    QCOMPARE(QMetaType::type("QPicture") != QMetaType::UnknownType, true);
}

void TestKernel::noPluginDirectory()
{
    auto kernel = kernelIn(tmp->filePath(QStringLiteral("work")));
    QVERIFY(kernel->plugins().isEmpty());
    QVERIFY(dialogs->seen.isEmpty());
    // Hidden widgets are listed too, so this also catches an error dialog that was created but not
    // shown.
    QVERIFY(QApplication::topLevelWidgets().isEmpty());
}

void TestKernel::loadsInCaseInsensitiveOrderWithFeatures()
{
    const QString work = tmp->filePath(QStringLiteral("work"));
    // Copied in the reverse of the expected load order, so the order of copying cannot account for
    // the result.
    const QDir dir = makePlugins(work, {{"featureplugin", QStringLiteral("b.so")},
                                        {"twinfirst", QStringLiteral("A.so")}});
    auto kernel = kernelIn(work);
    QVERIFY(QApplication::topLevelWidgets().isEmpty());

    const QObjectList plugins = kernel->plugins();
    QCOMPARE(plugins.size(), 2);
    QCOMPARE(plugins[0]->metaObject()->className(), "TwinPlugin");
    QCOMPARE(plugins[1]->metaObject()->className(), "FeaturePlugin");

    QObject *feature = plugins[1];
    // Each feature is set once, in the order the class info "a,b" names them, and before the
    // plug-in gets its parent. Plug-ins may thus learn their features before they can reach the
    // kernel through parent().
    QCOMPARE(feature->property("log").toStringList(),
             QStringList({QStringLiteral("a=true parent=none"), QStringLiteral("b=true parent=none")}));
    for (QObject *plugin : plugins) {
        QCOMPARE(plugin->parent(), kernel.get());
        QCOMPARE(plugin->property("plugin_dir").toString(), dir.absolutePath());
    }
    // A plug-in without "Module features" gets no feature property.
    QVERIFY(plugins[0]->dynamicPropertyNames() == QList<QByteArray>({"plugin_dir"}));

    QSettings settings = storeSettings();
    settings.beginGroup(QStringLiteral("PluginLoader"));
    // The store was empty, so these are defaults the kernel wrote back: one key per library file
    // and one per feature, formed as file name, dot, feature name.
    QCOMPARE(settings.value(QStringLiteral("A.so")).toString(), QStringLiteral("y"));
    QCOMPARE(settings.value(QStringLiteral("b.so")).toString(), QStringLiteral("y"));
    QCOMPARE(settings.value(QStringLiteral("b.so.a")).toString(), QStringLiteral("y"));
    QCOMPARE(settings.value(QStringLiteral("b.so.b")).toString(), QStringLiteral("y"));
    // Two libraries and two features make four keys; TwinPlugin declares no features and adds
    // none.
    QCOMPARE(settings.childKeys().size(), 4);
}

void TestKernel::lookupByClassName()
{
    const QString work = tmp->filePath(QStringLiteral("work"));
    makePlugins(work, {{"twinfirst", QStringLiteral("twin1.so")}, {"twinsecond", QStringLiteral("twin2.so")}});
    auto kernel = kernelIn(work);

    QCOMPARE(kernel->plugins().size(), 2);
    QCOMPARE(kernel->plugins()[0]->property("origin").toString(), QStringLiteral("first"));
    QCOMPARE(kernel->plugins()[1]->property("origin").toString(), QStringLiteral("second"));

    // Both libraries have a root object of class TwinPlugin, so the name is ambiguous. The one
    // loaded last, from twin2.so, is returned.
    QObject *found = nullptr;
    QVERIFY(QMetaObject::invokeMethod(kernel.get(), "plugin", Q_RETURN_ARG(QObject *, found),
                                      Q_ARG(QString, QStringLiteral("TwinPlugin"))));
    QVERIFY(found);
    QCOMPARE(found->property("origin").toString(), QStringLiteral("second"));
    // The lookup is case-sensitive and knows class names, not file names; a null name finds
    // nothing.
    QCOMPARE(kernel->plugin(QStringLiteral("twinplugin")), nullptr);
    QCOMPARE(kernel->plugin(QStringLiteral("twin1.so")), nullptr);
    QCOMPARE(kernel->plugin(QString()), nullptr);

    QObjectList listed;
    // The return type is written as the meta-object lists it in metaObjectInterface(), since the
    // call by name compares type names.
    QVERIFY(QMetaObject::invokeMethod(kernel.get(), "plugins", Q_RETURN_ARG(QObjectList, listed)));
    QCOMPARE(listed, kernel->plugins());
}

void TestKernel::settingsSwitchLibrariesAndFeatures_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("loaded");
    QTest::addColumn<bool>("featureA");

    // Only the exact value "y" switches something on. "Y", "yes" and "true" act like "n", without
    // an error. A library switched off is not loaded at all, while a feature switched off leaves
    // its library loaded.
    QTest::newRow("library y") << "f.so" << "y" << true << true;
    QTest::newRow("library n") << "f.so" << "n" << false << false;
    QTest::newRow("library Y") << "f.so" << "Y" << false << false;
    QTest::newRow("library yes") << "f.so" << "yes" << false << false;
    QTest::newRow("feature n") << "f.so.a" << "n" << true << false;
    QTest::newRow("feature true") << "f.so.a" << "true" << true << false;
}

void TestKernel::settingsSwitchLibrariesAndFeatures()
{
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(bool, loaded);
    QFETCH(bool, featureA);

    {
        // In a block of its own, so the object is destroyed and the value written out before the
        // kernel reads the store.
        QSettings settings = storeSettings();
        settings.setValue(QStringLiteral("PluginLoader/") + key, value);
    }
    const QString work = tmp->filePath(QStringLiteral("work"));
    makePlugins(work, {{"featureplugin", QStringLiteral("f.so")}});
    auto kernel = kernelIn(work);

    QVERIFY(dialogs->seen.isEmpty());
    QCOMPARE(kernel->plugins().size(), loaded ? 1 : 0);
    if (loaded) {
        QObject *plugin = kernel->plugins().first();
        QCOMPARE(plugin->property("a").toBool(), featureA);
        // Feature b has no stored key in any row, so it takes the default, on, even when a is off.
        QCOMPARE(plugin->property("b").toBool(), true);
    }
    QSettings settings = storeSettings();
    // The kernel writes defaults only where a key is missing. A stored "Y" must still read "Y"
    // afterwards, not "y" or "n".
    QCOMPARE(settings.value(QStringLiteral("PluginLoader/") + key).toString(), value);
}

void TestKernel::featureNamesTakenAsWritten()
{
    const QString work = tmp->filePath(QStringLiteral("work"));
    makePlugins(work, {{"oddfeaturesplugin", QStringLiteral("odd.so")}});
    {
        QSettings settings = storeSettings();
        // The blank belongs to the key: the class info "x, y," splits at the commas into "x", " y"
        // and an empty name, so a key "odd.so.y" would switch nothing.
        settings.setValue(QStringLiteral("PluginLoader/odd.so. y"), QStringLiteral("n"));
    }
    auto kernel = kernelIn(work);
    QCOMPARE(kernel->plugins().size(), 1);
    QObject *plugin = kernel->plugins().first();

    const QList<QByteArray> names = plugin->dynamicPropertyNames();
    // The class declares no such properties, so setting them creates dynamic ones, listed in the
    // order they were set. The features come first and plugin_dir last.
    QCOMPARE(names, QList<QByteArray>({"x", " y", "", "plugin_dir"}));
    QCOMPARE(plugin->property("x"), QVariant(true));
    QCOMPARE(plugin->property(" y"), QVariant(false));

    QSettings settings = storeSettings();
    settings.beginGroup(QStringLiteral("PluginLoader"));
    QCOMPARE(settings.value(QStringLiteral("odd.so.x")).toString(), QStringLiteral("y"));
    // The empty name after the trailing comma gets a key too, which ends in the dot.
    QCOMPARE(settings.value(QStringLiteral("odd.so.")).toString(), QStringLiteral("y"));
}

void TestKernel::loadErrorsAreShownAndDoNotStopLoading()
{
    const QString work = tmp->filePath(QStringLiteral("work"));
    makePlugins(work, {{"notaplugin", QStringLiteral("a_broken.so")}, {"featureplugin", QStringLiteral("b.so")}});
    QFile notALibrary(work + QStringLiteral("/plugins/readme.txt"));
    QVERIFY(notALibrary.open(QIODevice::WriteOnly));
    notALibrary.close();

    // The second start shows that a failure is not remembered: the library is tried again,
    // reported again, and its key stays "y".
    for (int start = 0; start < 2; ++start) {
        auto kernel = kernelIn(work);
        // Copied and then cleared, so that the second round counts only its own dialog and
        // cleanup() finds none left.
        const QList<QPair<QString, QString>> seen = dialogs->seen;
        dialogs->seen.clear();

        QCOMPARE(kernel->plugins().size(), 1);
        QCOMPARE(kernel->plugins().first()->metaObject()->className(), "FeaturePlugin");
        QCOMPARE(seen.size(), 1);
        QCOMPARE(seen[0].first, QStringLiteral("Errors on loading plugins"));
        const QStringList lines = seen[0].second.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines[0].startsWith(QStringLiteral("a_broken.so: ")), qPrintable(lines[0]));
        // The reason after the prefix is the loader's own wording, so only its presence is
        // checked.
        QVERIFY(lines[0].size() > int(qstrlen("a_broken.so: ")));
    }
    QSettings settings = storeSettings();
    QCOMPARE(settings.value(QStringLiteral("PluginLoader/a_broken.so")).toString(), QStringLiteral("y"));
    QVERIFY(!settings.contains(QStringLiteral("PluginLoader/readme.txt")));
}

// A folder as an installation gathers it over the years: stale and broken builds beside a good
// plug-in. Each entry that looks like a library and cannot give a root object is listed once in
// the load-error dialog. A symlink loop is no entry at all: its target cannot be read, so QDir
// counts it among the system entries, which the loader does not list. A root object of another
// class than the metadata names is a plug-in like any other, known by its own class; one whose
// constructor throws is a failure like the others, and the exception stays in the kernel.
void TestKernel::hostilePluginFolder()
{
    const QString work = tmp->filePath(QStringLiteral("work"));
    const QDir plugins = makePlugins(work, {{"featureplugin", QStringLiteral("good.so")},
                                            {"notaplugin", QStringLiteral("plain.so")},
                                            {"noinstanceplugin", QStringLiteral("noinstance.so")},
                                            {"newerqtplugin", QStringLiteral("newerqt.so")},
                                            {"impostorplugin", QStringLiteral("impostor.so")},
                                            {"throwingplugin", QStringLiteral("throws.so")}});
    QVERIFY(writeFile(plugins.filePath(QStringLiteral("empty.so")), QByteArray()));
    QFile good(fixture("featureplugin"));
    QVERIFY(good.open(QIODevice::ReadOnly));
    // The damaged copies are cut from a library that loads, so the missing bytes are the only
    // thing wrong with them.
    const QByteArray library = good.readAll();
    // Cut inside the ELF header, halfway, and just before the section headers' end.
    QVERIFY(writeFile(plugins.filePath(QStringLiteral("cut-header.so")), library.left(40)));
    QVERIFY(writeFile(plugins.filePath(QStringLiteral("cut-half.so")), library.left(library.size() / 2)));
    QVERIFY(writeFile(plugins.filePath(QStringLiteral("cut-tail.so")), library.left(library.size() - 8)));
    // A directory with a library's suffix is still an entry to try, so it must show up as a
    // failure.
    QVERIFY(plugins.mkdir(QStringLiteral("folder.so")));
    // The first link dangles until the second is made, which is allowed. Relative targets are
    // resolved from the folder that holds the link.
    QVERIFY(QFile::link(QStringLiteral("loop-b.so"), plugins.filePath(QStringLiteral("loop-a.so"))));
    QVERIFY(QFile::link(QStringLiteral("loop-a.so"), plugins.filePath(QStringLiteral("loop-b.so"))));
    // A link to the folder itself: a directory, and a loop for anything that would descend.
    QVERIFY(QFile::link(QStringLiteral("."), plugins.filePath(QStringLiteral("self.so"))));

    auto kernel = kernelIn(work);
    const QList<QPair<QString, QString>> seen = dialogs->seen;
    dialogs->seen.clear();

    // Of the twelve readable entries ending in .so, good.so and impostor.so load; the other ten
    // are the failures compared below.
    QCOMPARE(kernel->plugins().size(), 2);
    QCOMPARE(kernel->plugins().at(0)->metaObject()->className(), "FeaturePlugin");
    QCOMPARE(kernel->plugins().at(0)->property("plugin_dir").toString(), plugins.absolutePath());
    QCOMPARE(kernel->plugins().at(1)->metaObject()->className(), "ImpostorRoot");
    QCOMPARE(kernel->plugin(QStringLiteral("ImpostorRoot")), kernel->plugins().at(1));
    // The name in the metadata is not used for the lookup, only the class of the object that was
    // really made.
    QVERIFY(!kernel->plugin(QStringLiteral("ClaimingPlugin")));
    QCOMPARE(seen.size(), 1);
    QCOMPARE(seen[0].first, QStringLiteral("Errors on loading plugins"));
    QStringList failed;
    const QStringList lines = seen[0].second.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QVERIFY(lines.contains(QStringLiteral("throws.so: The plug-in's root object threw an exception: "
                                          "no configuration for this host")));
    for (const QString &line : lines) {
        const int colon = line.indexOf(QStringLiteral(": "));
        // Wants a file name before the colon and a reason after it. For "empty.so: x" the colon is
        // at 8 and the size is 11, more than 10; without the x the line would fail.
        QVERIFY2(colon > 0 && line.size() > colon + 2, qPrintable(line));
        failed << line.left(colon);
        qInfo("%s", qPrintable(line));
    }
    // Compared as a whole list, so the order of the lines, the order of loading, is checked as
    // well as the names.
    QCOMPARE(failed, QStringList({"cut-half.so", "cut-header.so", "cut-tail.so", "empty.so", "folder.so",
                                  "newerqt.so", "noinstance.so", "plain.so", "self.so", "throws.so"}));
    QSettings settings = storeSettings();
    // An entry the loader does not list gets no settings key either.
    QVERIFY(!settings.contains(QStringLiteral("PluginLoader/loop-a.so")));
}

void TestKernel::nearestPluginDirectoryWins_data()
{
    QTest::addColumn<QString>("cwd");
    QTest::addColumn<QString>("origin");

    QTest::newRow("below the working directory") << "work" << "second";
    QTest::newRow("below the nearest ancestor") << "work/deeper/still" << "second";
    // This folder has no plug-in folder of its own, and "work" is its sibling, not its ancestor,
    // so the search climbs to the one in the temporary root.
    QTest::newRow("below a farther ancestor") << "other" << "first";
}

void TestKernel::nearestPluginDirectoryWins()
{
    QFETCH(QString, cwd);
    QFETCH(QString, origin);

    // Both folders exist in every row. The file names differ, so if the kernel merged the folders
    // instead of stopping at the nearest one, the count below would be 2.
    makePlugins(tmp->path(), {{"twinfirst", QStringLiteral("far.so")}});
    makePlugins(tmp->filePath(QStringLiteral("work")), {{"twinsecond", QStringLiteral("near.so")}});
    QVERIFY(QDir().mkpath(tmp->filePath(cwd)));

    auto kernel = kernelIn(tmp->filePath(cwd));
    QCOMPARE(kernel->plugins().size(), 1);
    QCOMPARE(kernel->plugins().first()->property("origin").toString(), origin);
}

void TestKernel::applicationDirectoryIsSearchedSecond_data()
{
    QTest::addColumn<QString>("appPlugins");
    QTest::addColumn<QString>("workPlugins");
    QTest::addColumn<QString>("loaded");

    // Folders are relative to the temporary root, and an empty one means no plug-ins are put
    // there. The last column is the probe's whole output, one line of class and origin per
    // plug-in.
    QTest::newRow("none anywhere") << "" << "" << "";
    QTest::newRow("beside the program") << "app/bin" << "" << "TwinPlugin first\n";
    QTest::newRow("below an ancestor of the program") << "app" << "" << "TwinPlugin first\n";
    QTest::newRow("the working directory wins") << "app/bin" << "work" << "TwinPlugin second\n";
}

void TestKernel::applicationDirectoryIsSearchedSecond()
{
    QFETCH(QString, appPlugins);
    QFETCH(QString, workPlugins);
    QFETCH(QString, loaded);

    // The probe, copied into a folder of ours, makes that folder the application directory.
    QVERIFY(QDir().mkpath(tmp->filePath(QStringLiteral("app/bin"))));
    const QString probe = tmp->filePath(QStringLiteral("app/bin/kernelprobe"));
    // The copy keeps the file's permissions, so it can be run.
    QVERIFY(QFile::copy(QStringLiteral(ROAD_KERNEL_PROBE), probe));
    if (!appPlugins.isEmpty())
        makePlugins(tmp->filePath(appPlugins), {{"twinfirst", QStringLiteral("far.so")}});
    if (!workPlugins.isEmpty())
        makePlugins(tmp->filePath(workPlugins), {{"twinsecond", QStringLiteral("near.so")}});

    QProcess process;
    // The probe's working directory is always "work", so in the rows that fill only an app folder
    // the first search finds nothing and the second one decides.
    process.setWorkingDirectory(tmp->filePath(QStringLiteral("work")));
    // The probe takes exactly one argument and returns 2 otherwise. It uses the folder as its
    // settings path but sets its own application name, so its keys go to a store apart from this
    // test's.
    process.start(probe, {tmp->filePath(QStringLiteral("settings"))});
    QVERIFY(process.waitForFinished(60000));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 0);
    QCOMPARE(QString::fromLocal8Bit(process.readAllStandardOutput()), loaded);
}

void TestKernel::additionalPathExtendsSearchPath()
{
    const QByteArray savedPath = qgetenv("PATH");
    // qgetenv gives an empty array both for an unset and for an empty variable, so the difference
    // has to be noted separately.
    const bool hadPath = qEnvironmentVariableIsSet("PATH");
    // A guard rather than code at the end, because a failing QCOMPARE returns from the function at
    // once and the changed PATH would reach later cases.
    auto restore = qScopeGuard([&] {
        if (hadPath)
            qputenv("PATH", savedPath);
        else
            qunsetenv("PATH");
    });
    const QString work = tmp->filePath(QStringLiteral("work"));

    qputenv("PATH", "/usr/bin");
    // The kernel is destroyed at the end of this statement; what is checked is the change to PATH
    // that outlives it.
    kernelIn(work);
    QCOMPARE(qgetenv("PATH"), QByteArray("/usr/bin"));

    storeSettings().setValue(QStringLiteral("AdditionalPath"), QStringLiteral("/opt/road tools"));
    kernelIn(work);
    QCOMPARE(qgetenv("PATH"), QByteArray("/usr/bin:/opt/road tools"));
    kernelIn(work);
    // The stored path is appended at each start, without looking whether it is there already.
    QCOMPARE(qgetenv("PATH"), QByteArray("/usr/bin:/opt/road tools:/opt/road tools"));

    qunsetenv("PATH");
    kernelIn(work);
    // With no PATH before, the result has no leading colon, which would stand for an empty entry.
    QCOMPARE(qgetenv("PATH"), QByteArray("/opt/road tools"));
    QVERIFY(!storeSettings().contains(QStringLiteral("PluginLoader")));
}

void TestKernel::getWidgetThroughMetaObject()
{
    auto kernel = kernelIn(tmp->filePath(QStringLiteral("work")));
    QWidget widget;
    // winId() makes the widget create its native window; before that there is no id it could be
    // found by.
    const WId id = widget.winId();
    QVERIFY(id != 0);

    // Calls that go by type name need "WId" to be registered under that very name, and with the
    // real size.
    const int type = QMetaType::type("WId");
    QVERIFY(type != QMetaType::UnknownType);
    QCOMPARE(QMetaType::sizeOf(type), int(sizeof(WId)));

    QWidget *found = nullptr;
    QVERIFY(QMetaObject::invokeMethod(kernel.get(), "getWidget", Q_RETURN_ARG(QWidget *, found), Q_ARG(WId, id)));
    QCOMPARE(found, &widget);

    // A value of the registered type, as a script engine would pass it.
    QVariant argument(type, &id);
    const QMetaMethod method = kernel->metaObject()->method(
        kernel->metaObject()->indexOfMethod("getWidget(WId)"));
    found = nullptr;
    // The argument is passed as a type name and a bare pointer to the data, so the QVariant has to
    // live until the call is over.
    QVERIFY(method.invoke(kernel.get(), Q_RETURN_ARG(QWidget *, found),
                          QGenericArgument("WId", argument.constData())));
    QCOMPARE(found, &widget);

    // Zero and an id that belongs to none of this program's widgets both give null.
    QCOMPARE(kernel->getWidget(0), nullptr);
    QCOMPARE(kernel->getWidget(id + 4096), nullptr);
}

void TestKernel::objectClassName()
{
    const QString work = tmp->filePath(QStringLiteral("work"));
    makePlugins(work, {{"featureplugin", QStringLiteral("f.so")}});
    auto kernel = kernelIn(work);

    QString name;
    QVERIFY(QMetaObject::invokeMethod(kernel.get(), "objectClassName", Q_RETURN_ARG(QString, name),
                                      Q_ARG(QObject *, kernel->plugins().first())));
    QCOMPARE(name, QStringLiteral("FeaturePlugin"));
    QCOMPARE(kernel->plugin(name), kernel->plugins().first());
    // A null object gives a null string, not merely an empty one, and is not dereferenced.
    QVERIFY(kernel->objectClassName(nullptr).isNull());
    QCOMPARE(kernel->objectClassName(kernel->itemModel()), QStringLiteral("Road::ItemModel"));
}

void TestKernel::destructionOrder()
{
    const QString work = tmp->filePath(QStringLiteral("work"));
    makePlugins(work, {{"featureplugin", QStringLiteral("f.so")}});
    auto kernel = kernelIn(work);

    // A QPointer turns null when its object is deleted, so these can be asked after the kernel is
    // gone.
    QPointer<QObject> plugin = kernel->plugins().first();
    QPointer<QObject> wallet = kernel->wallet();
    QPointer<QObject> scene = kernel->graphicsScene();
    QPointer<QObject> model = kernel->itemModel();
    QPointer<QObject> selection = kernel->selectionModel();

    kernel.reset();
    // Plug-ins die together with the kernel, while the services they may still use are alive;
    // those are only due for deferred deletion.
    QVERIFY(plugin.isNull());
    QVERIFY(wallet && scene && model && selection);

    // No event loop runs inside a test function, so deferred deletions have to be delivered by
    // hand. This round deletes the wallet and the scene; the item model must outlive them and goes
    // in the second round, taking its child, the selection model, along.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(wallet.isNull());
    QVERIFY(scene.isNull());
    QVERIFY(model && selection);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(model.isNull());
    QVERIFY(selection.isNull());
}

// Supplies main() with the application object that the widgets and dialogs here need.
QTEST_MAIN(TestKernel)
#include "tst_kernel.moc"
