/*
 * Starts a Qt widgets application, creates one Road::Kernel and returns 1 unless the kernel is
 * valid and its item model and wallet cast to the expected types; otherwise it prints the kernel's
 * moduleVersion property and returns 0.
 */
#include <road/itemmodel.h>
#include <road/kernel.h>
#include <road/objecttreeitem.h>
#include <road/userwallet.h>

#include <QtCore/QTextStream>
#include <QtWidgets/QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("RoadConsumer"));
    QCoreApplication::setApplicationName(QStringLiteral("Consumer"));

    Road::Kernel kernel;
    if (!kernel.isValid() || !qobject_cast<Road::ItemModel *>(kernel.itemModel())
        || !qobject_cast<UserWallet *>(kernel.wallet()))
        return 1;
    QTextStream(stdout) << "moduleVersion " << kernel.property("moduleVersion").toString() << '\n';
    return 0;
}
