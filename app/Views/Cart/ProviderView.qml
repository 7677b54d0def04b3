import QtQuick
import QtWebEngine

// A payment provider's own page (its card form or payment page) in a web view of its own: nothing is kept
// after it closes (no cookies, cache or form data on disk), the page is granted no permission, its console
// is not logged, and an address loads only when `mayLoad` lets it (the controller decides before anything
// loads, so an end address of a flow never reaches the view).
WebEngineView {
    id: view
    property var mayLoad: function(url) { return false }
    profile: WebEngineProfile {
        offTheRecord: true
        httpCacheType: WebEngineProfile.MemoryHttpCache
        persistentCookiesPolicy: WebEngineProfile.NoPersistentCookies
    }
    settings.javascriptCanOpenWindows: false
    settings.localContentCanAccessFileUrls: false
    settings.localContentCanAccessRemoteUrls: false
    settings.pluginsEnabled: false
    onNavigationRequested: function(request) {
        if (!view.mayLoad(request.url))
            request.reject()
    }
    onFeaturePermissionRequested: function(securityOrigin, feature) {
        view.grantFeaturePermission(securityOrigin, feature, false)
    }
    onNewWindowRequested: function(request) {}
    onJavaScriptConsoleMessage: function(level, message, lineNumber, sourceID) {}
    // The card form takes the keyboard as soon as it is there.
    onLoadingChanged: function(info) {
        if (info.status === WebEngineView.LoadSucceededStatus)
            view.forceActiveFocus()
    }
}
