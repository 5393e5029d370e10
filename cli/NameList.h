// SPDX-License-Identifier: Apache-2.0
// Names read one at a time from a list of paths, such as `find` writes.
#pragma once

#include <QByteArray>
#include <QString>
#include <optional>
#include <vector>

namespace tess::cli {

// Reads a list of file names as it comes, holding one name at a time, so a
// list of millions of names from a pipe costs no more memory than a short
// one. Names end in a newline, or in a NUL byte (as find -print0 writes
// them, for names holding newlines); the last one may lack its end. A
// newline may follow a carriage return (CR LF), which then ends the name too;
// names are kept as bytes (see NativeName.h). Empty
// names are passed over. "-" is standard input; any other list is opened
// read-only.
class NameList {
  public:
    // Throws Failure when the list cannot be opened.
    NameList(const QString& list, bool nulSeparated);
    ~NameList();
    NameList(const NameList&) = delete;
    NameList& operator=(const NameList&) = delete;

    // The next name, or nothing at the end of the list. Throws Failure when
    // the list cannot be read or holds something no file name can be.
    std::optional<QString> next();

    // The list as the user named it, for messages.
    QString displayName() const;

  private:
    bool refill();
    QString take();

    QString list_;
    int fd_ = -1;
    char separator_;
    std::vector<char> buffer_;
    std::size_t begin_ = 0, end_ = 0;
    bool atEnd_ = false;
    QByteArray name_;
    std::uint64_t number_ = 0;  // names read so far, for messages
};

}  // namespace tess::cli
