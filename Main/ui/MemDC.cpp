/*
 * Keeps a premultiplied ARGB image sized to the last request.
 */
#include "ui/MemDC.h"

namespace Corvel {

// True only when a new image was allocated. A same-size image is kept and gives false, and a
// non-positive size leaves no image.
bool CMemDC::EnsureSize(int width, int height)
{
    if (!m_image.isNull() && m_image.size() != QSize(width, height))
        m_image = QImage();
    m_width = width;
    m_height = height;
    if (!m_image.isNull())
        return false;
    if (width <= 0 || height <= 0)
        return false;
    m_image = QImage(width, height, QImage::Format_ARGB32_Premultiplied);
    if (m_image.isNull())
        return false;
    ++m_allocations;
    return true;
}

} // namespace Corvel
