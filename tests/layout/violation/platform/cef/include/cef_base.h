// Stands for a CEF API header.
