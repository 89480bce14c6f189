/*
 * Sets the limit and the target size before reading, since both affect only the read that follows.
 */
#include "shell/ui/BoundedPicture.h"

#include <QImageReader>

namespace qzr::shell {

QImage ReadBoundedPicture(QImageReader& reader, QSize largest, int megabytes) {
    reader.setAllocationLimit(megabytes);
    const QSize size = reader.size();
    if (size.isValid() && (size.width() > largest.width() || size.height() > largest.height())) {
        // Keeps each side at least 1: 6000x1 fitted into 960x720 would otherwise get height 0.
        reader.setScaledSize(size.scaled(largest, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
    }
    return reader.read();
}

}  // namespace qzr::shell
