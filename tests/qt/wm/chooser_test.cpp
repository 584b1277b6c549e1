// The file chooser as a user meets it under the window manager: its detail
// view shows every column whole, with no sideways scrolling.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QHeaderView>
#include <QScrollBar>
#include <QTreeView>
#include <filesystem>
#include <fstream>
#include <string>

#include "../qt_test_support.h"
#include "platform/qt/qt_host.h"

namespace wyndra::platform::qt {
namespace {

namespace fs = std::filesystem;
using testing::settle;
using testing::when_modal;

// The columns as the user sees them: each as wide as its heading and its
// widest entry (what the view itself asks for it), the last one ending
// inside the view.
struct ColumnCheck {
  QStringList cut;  // "Size: 40 < 62" for each column narrower than it needs
  int columns = 0;
  int rows = 0;
  int view_width = 0;
  int columns_end = 0;
  bool scrolls_sideways = false;
};

ColumnCheck check_columns(QTreeView& view) {
  ColumnCheck out;
  QHeaderView* header = view.header();
  out.rows = view.model() ? view.model()->rowCount(view.rootIndex()) : 0;
  for (int i = 0; i < header->count(); ++i) {
    if (header->isSectionHidden(i)) continue;
    ++out.columns;
    const int needs = std::max(header->sectionSizeHint(i),
                               static_cast<const QAbstractItemView&>(view).sizeHintForColumn(i));
    if (header->sectionSize(i) < needs)
      out.cut << QStringLiteral("%1: %2 < %3")
                     .arg(view.model()->headerData(i, Qt::Horizontal).toString())
                     .arg(header->sectionSize(i))
                     .arg(needs);
    out.columns_end =
        std::max(out.columns_end, header->sectionPosition(i) + header->sectionSize(i));
  }
  out.view_width = view.viewport()->width();
  out.scrolls_sideways = view.horizontalScrollBar()->maximum() > 0;
  return out;
}

TEST(QtFileChooser, TheOpenChooserShowsEveryDetailColumnWhole) {
  const fs::path dir = fs::temp_directory_path() / ("wyndra_chooser_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir / "RESULTS");
  std::ofstream(dir / "VESSEL.MND") << std::string(123456, 'x');
  std::ofstream(dir / "CLOSED_VESSEL_HALF_SECTION.mnd") << "1\n";
  QtHost host;
  FileRequest request;
  request.title = "Open Mandrel File";
  request.filters = {{"Mandrel files", "*.MND;*.mnd"}, {"All files", "*.*"}};
  request.start_folder = dir.string();
  ColumnCheck seen;
  bool detail = false;
  when_modal([&](QWidget* w) {
    auto* dialog = qobject_cast<QFileDialog*>(w);
    ASSERT_TRUE(dialog);
    detail = dialog->viewMode() == QFileDialog::Detail;
    auto* view = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
    ASSERT_TRUE(view);
    // The folder is read in the background and the columns are fitted to
    // what it holds: wait for its entries and for columns that show them
    // whole, or for the time to run out.
    QElapsedTimer waited;
    waited.start();
    do {
      settle(20);
      seen = check_columns(*view);
    } while ((seen.rows < 3 || !seen.cut.isEmpty() || seen.columns_end > seen.view_width) &&
             waited.elapsed() < 10000);
    dialog->reject();
  });
  EXPECT_FALSE(host.file_chooser().choose(request).has_value());
  EXPECT_TRUE(detail) << "the chooser does not open in its detail view";
  EXPECT_GE(seen.rows, 3);
  EXPECT_EQ(seen.columns, 4);  // name, size, type, date modified
  EXPECT_TRUE(seen.cut.isEmpty()) << seen.cut.join(", ").toStdString();
  EXPECT_LE(seen.columns_end, seen.view_width) << "the last column runs past the view";
  EXPECT_FALSE(seen.scrolls_sideways);
  fs::remove_all(dir);
}

}  // namespace
}  // namespace wyndra::platform::qt
