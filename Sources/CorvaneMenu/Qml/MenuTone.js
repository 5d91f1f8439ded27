.pragma library

// A theme colour from a presentation's token {group, name}; `fallback` while there is none.
function color(theme, token, fallback) {
    if (!token || !token.group || !theme[token.group]) return fallback
    return theme[token.group][token.name]
}
