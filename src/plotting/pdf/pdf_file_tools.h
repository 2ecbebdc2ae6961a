// Two file tools over existing PDF files: merging several into one, and an
// image (a letterhead, a stamp) drawn at half opacity over every page of
// chosen files. Protected files are refused or skipped through the checks
// of pdf_security.h. A file is only ever replaced by a complete new one.
#pragma once

#include <string>
#include <vector>

namespace krvn {

void MergePdfFilesCommand();
// The merge once the files are chosen: all or nothing. overwrite: the output
// exists and the user agreed to replace it.
void MergePdfFiles(const std::string& output, const std::vector<std::string>& inputs);
void OverlayImageCommand();
bool OverlayImageOnPdf(const std::string& pdfFile, const std::string& imageFile);
// Command 3046: a chosen PDF file's streams compressed anew.
void CompressPdfFileCommand();

inline constexpr int32_t kMsgPdfMergeSaveTitle = 6748;
inline constexpr int32_t kMsgPdfMergeOpenTitle = 6747;
inline constexpr int32_t kMsgPdfOverwrite1 = 6749;
inline constexpr int32_t kMsgPdfOverwrite2 = 6750;
inline constexpr int32_t kMsgPdfMerged = 6751;
inline constexpr int32_t kMsgPdfMergeShort = 6752;
inline constexpr int32_t kMsgPdfMergeRefused = 6828;
inline constexpr int32_t kMsgPdfOverlayTitle = 6802;
inline constexpr int32_t kMsgOverlayImageTitle = 3455;
inline constexpr int32_t kMsgPdfImageAddFailed = 7073;
inline constexpr int32_t kMsgPdfImageAddFailedTail = 7074;
inline constexpr int32_t kMsgPdfOverlaid = 7075;

}  // namespace krvn
