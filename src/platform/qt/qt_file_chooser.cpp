#include "platform/qt/qt_file_chooser.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>

namespace wyndra::platform::qt {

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
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  const QStringList chosen = dialog.selectedFiles();
  if (chosen.isEmpty()) return std::nullopt;
  const QByteArray path =
      QFile::encodeName(QDir::cleanPath(QFileInfo(chosen.front()).absoluteFilePath()));
  return std::string(path.constData(), static_cast<std::size_t>(path.size()));
}

}  // namespace wyndra::platform::qt
