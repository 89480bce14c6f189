#pragma once

// Pictures from outside data (a file of a project or package) for the window, read only as large as their
// use shows them: a picture whose file claims more is read at the size it is shown (a JPEG decodes at a
// fraction of its size), and none may take more than its use allows of memory. The claimed size is not
// believed for nothing: a picture beyond the memory allowed is not read at all.

#include <QImage>
#include <QSize>

class QImageReader;

namespace qzr::shell {

// Reads the picture of `reader`, shrunk to fit within `largest` (keeping its shape) when it is larger,
// within `megabytes` of memory; a null image when it cannot be read so.
QImage ReadBoundedPicture(QImageReader& reader, QSize largest, int megabytes);

}  // namespace qzr::shell
