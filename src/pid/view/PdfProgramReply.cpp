/*
 * Tries a short list of places for the drawing program's executable, in order, and returns the
 * first one this process may execute.
 */
#include "pid/view/PdfProgramReply.h"

#include <unistd.h>

#include <filesystem>
#include <system_error>

namespace qzr::pid {

std::string PdfRenderProgramPath() {
    std::vector<std::filesystem::path> candidates;
    std::error_code error;
    // If the link can't be read, only the two places derived from it drop out.
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error) {
        candidates.push_back(self.parent_path() / pdfwire::ProgramName);
        // A viewer at /opt/q/bin/viewer gives /opt/q/libexec/qzrviewer/qzr_pdf_render.
        candidates.push_back(self.parent_path().parent_path() / "libexec" / "qzrviewer" /
                             pdfwire::ProgramName);
    }
#ifdef QZR_PDF_RENDER_PROGRAM
    candidates.emplace_back(QZR_PDF_RENDER_PROGRAM);
#endif
    for (const std::filesystem::path& candidate : candidates) {
        if (::access(candidate.c_str(), X_OK) == 0) {
            return candidate.string();
        }
    }
    throw std::runtime_error(std::string("the drawing program ") + pdfwire::ProgramName + " is missing");
}

}  // namespace qzr::pid
