#include "platform/qt/qt_file_chooser.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLayout>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>
#include <QTreeView>
#include <algorithm>

namespace wyndra::platform::qt {
namespace {

// Qt's chooser opens narrower than the columns of its detail view (name,
// size, type, date modified), which showed their entries cut short
// ("16 Dec...:01:02").
// Each column is made as wide as its heading and its entries need (the
// name's keeps at least Qt's room), and the chooser as wide as the columns
// then need, as far as the screen allows. Fitted once shown, and again when
// a folder's entries have been read.
void fit_detail_columns(QFileDialog& dialog) {
  auto* view = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
  if (!view) return;
  QHeaderView* header = view->header();
  header->setStretchLastSection(false);
  const QAbstractItemView* items = view;  // its sizeHintForColumn is public
  const auto fit = [&dialog, view, items, header] {
    if (!dialog.isVisible()) return;
    for (int i = 0; i < header->count(); ++i) {
      if (header->isSectionHidden(i)) continue;
      int wanted = std::max(header->sectionSizeHint(i), items->sizeHintForColumn(i));
      if (i == 0) wanted = std::max(wanted, header->sectionSize(i));
      header->resizeSection(i, wanted);
    }
    const QScreen* screen = dialog.screen() ? dialog.screen() : QGuiApplication::primaryScreen();
    // The view may get only a share of the width the chooser gains (its
    // splitter shares it with the side bar): widened until it has enough.
    for (int tries = 0; tries < 4; ++tries) {
      const int needed =
          header->length() + view->verticalScrollBar()->sizeHint().width() + 2 * view->frameWidth();
      const int missing = needed - view->width();
      if (missing <= 0) return;
      const int frame = dialog.frameGeometry().width() - dialog.width();
      int width = dialog.width() + missing;
      if (screen) width = std::min(width, screen->availableGeometry().width() - frame);
      if (width <= dialog.width()) return;
      dialog.resize(width, dialog.height());
      // A chooser now past the screen's right edge moves back onto it.
      if (screen) {
        const QRect area = screen->availableGeometry();
        const QRect outer = dialog.frameGeometry();
        const int over = outer.left() + width + frame - 1 - area.right();
        if (over > 0) dialog.move(std::max(area.left(), outer.left() - over), outer.top());
      }
      if (dialog.layout()) dialog.layout()->activate();
    }
  };
  if (auto* model = dialog.findChild<QFileSystemModel*>())
    QObject::connect(
        model, &QFileSystemModel::directoryLoaded, &dialog,
        [&dialog, fit] { QTimer::singleShot(0, &dialog, fit); }, Qt::QueuedConnection);
  QTimer::singleShot(0, &dialog, fit);
}

}  // namespace

QStringList QtFileChooser::name_filters(const std::vector<FileFilter>& filters) {
  QStringList out;
  for (const FileFilter& f : filters) {
    QString patterns =
        QString::fromUtf8(f.patterns.data(), static_cast<qsizetype>(f.patterns.size()));
    patterns.replace(u';', u' ');
    patterns = patterns.simplified();
    if (patterns.isEmpty()) patterns = QStringLiteral("*");
    out << QString::fromUtf8(f.caption.data(), static_cast<qsizetype>(f.caption.size())) +
               QStringLiteral(" (") + patterns + u')';
  }
  return out;
}

std::optional<std::string> QtFileChooser::choose(const FileRequest& request) {
  QWidget* parent = parent_ ? parent_() : nullptr;
  if (parent && !parent->isVisible()) parent = nullptr;
  QFileDialog dialog(parent, QString::fromUtf8(request.title.data(),
                                               static_cast<qsizetype>(request.title.size())));
  dialog.setOption(QFileDialog::DontUseNativeDialog, true);
  dialog.setAcceptMode(request.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dialog.setFileMode(request.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  // Save mode returns an existing file without asking: the caller asks its own question.
  dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
  const QStringList filters = name_filters(request.filters);
  if (!filters.isEmpty()) dialog.setNameFilters(filters);
  if (!request.start_folder.empty())
    dialog.setDirectory(QFile::decodeName(request.start_folder.c_str()));
  if (!request.default_name.empty())
    dialog.selectFile(QFile::decodeName(request.default_name.c_str()));
  fit_detail_columns(dialog);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  const QStringList chosen = dialog.selectedFiles();
  if (chosen.isEmpty()) return std::nullopt;
  const QByteArray path =
      QFile::encodeName(QDir::cleanPath(QFileInfo(chosen.front()).absoluteFilePath()));
  return std::string(path.constData(), static_cast<std::size_t>(path.size()));
}

}  // namespace wyndra::platform::qt
