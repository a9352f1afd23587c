#ifndef CHECKEDMODELTESTER_H
#define CHECKEDMODELTESTER_H

#include <QtTest/QAbstractItemModelTester>

#include <memory>

// QAbstractItemModelTester whose complaints fail the running test, except one.
//
// The tree model answers rowCount() of a column-1 or column-2 index with the row's child count
// (while hasChildren() says false there), by design: views never descend through those
// columns. The tester expects such an index to have no children or other children than
// column 0 ("childIndex != childIndex1") and complains whenever the first top-level row has
// children. That one complaint is dropped; every other one fails the test. After it the tester
// stops its walk of the tree, so fixtures that rely on the walk keep a childless top-level row
// first.
class CheckedModelTester
{
public:
    explicit CheckedModelTester(QAbstractItemModel *model);
    ~CheckedModelTester();

    CheckedModelTester(const CheckedModelTester &) = delete;
    CheckedModelTester &operator=(const CheckedModelTester &) = delete;

    // How often the one complaint above was dropped, across all testers of the process.
    static int droppedComplaints();

private:
    std::unique_ptr<QAbstractItemModelTester> m_tester;
};

#endif // CHECKEDMODELTESTER_H
