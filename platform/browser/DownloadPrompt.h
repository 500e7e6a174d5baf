#pragma once

class QWebEngineDownloadRequest;

namespace platform::browser {

// A page's download asks for its file with the save dialog (over the page's browser); Cancel drops it.
// The file is only written, never opened.
void promptForDownload(QWebEngineDownloadRequest* download);

} // namespace platform::browser
