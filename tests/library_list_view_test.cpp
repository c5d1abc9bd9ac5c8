// The library list's keys on more rows than one batch of its layout holds, right after the rows
// changed, while most of them are not laid out yet.
#include <gtest/gtest.h>

#include <QStringListModel>
#include <QTest>

#include "library/library_list_view.h"

namespace tonnelix {
namespace {

struct ListKeyCase {
    const char* name;
    Qt::Key key;
    int from;  // the current row before the key
    // The current row after it, from the rows a page holds and the rows there are.
    int (*expected)(int page, int rows);
};

void PrintTo(const ListKeyCase& c, std::ostream* out) {
    *out << c.name;
}

class LibraryListViewTest : public ::testing::TestWithParam<ListKeyCase> {};

TEST_P(LibraryListViewTest, AKeyMovesToItsRowAndShowsItBeforeTheLayoutHasCaughtUp) {
    constexpr int kRows = 70000;  // three and a half batches
    QStringList titles;
    for (int i = 0; i < kRows; ++i) titles << QStringLiteral("Chanson %1").arg(i);
    QStringListModel model(titles);
    LibraryListView list;
    list.resize(300, 200);
    list.setModel(&model);
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    list.setCurrentIndex(model.index(GetParam().from));
    model.setStringList(titles);  // the rows change: laid out again, one batch at a time
    list.setCurrentIndex(model.index(GetParam().from));
    const int page = list.viewport()->height() / list.sizeHintForRow(0);
    QTest::keyClick(&list, GetParam().key);
    const int row = list.currentIndex().row();
    EXPECT_EQ(row, GetParam().expected(page, kRows));
    // Scrolled to: the row is inside the viewport.
    EXPECT_TRUE(list.viewport()->rect().contains(list.visualRect(list.currentIndex())))
        << "row " << row;
}

INSTANTIATE_TEST_SUITE_P(
    Keys, LibraryListViewTest,
    ::testing::Values(
        ListKeyCase{"End", Qt::Key_End, 0, [](int, int rows) { return rows - 1; }},
        ListKeyCase{"Home", Qt::Key_Home, 69999, [](int, int) { return 0; }},
        ListKeyCase{"PageDown", Qt::Key_PageDown, 0, [](int page, int) { return page; }},
        ListKeyCase{"PageDownAtTheEnd", Qt::Key_PageDown, 69998,
                    [](int, int rows) { return rows - 1; }},
        ListKeyCase{"PageUp", Qt::Key_PageUp, 50000, [](int page, int) { return 50000 - page; }},
        ListKeyCase{"PageUpAtTheTop", Qt::Key_PageUp, 3, [](int, int) { return 0; }},
        ListKeyCase{"Down", Qt::Key_Down, 45000, [](int, int) { return 45001; }},
        ListKeyCase{"UpAtTheTop", Qt::Key_Up, 0, [](int, int) { return 0; }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tonnelix
