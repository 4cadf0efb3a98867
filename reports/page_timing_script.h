// The script the browser side runs in a main frame once its page has stopped loading: it hands the
// page's navigation timing, as JSON text, to the render side's "cefPagePerf" function, and reports a
// failure to the page's console.
#pragma once

inline constexpr char kCefPagePerfScript[] =
    "\n"
    "        (function() {\n"
    "            try {\n"
    "                var timing = window.performance.timing;\n"
    "                if (timing && typeof cefPagePerf === 'function') {\n"
    "                    cefPagePerf(JSON.stringify({ timing: timing }));\n"
    "                }\n"
    "            } catch (e) {\n"
    "                console.warn(e);\n"
    "            }\n"
    "        })();\n"
    "    ";
