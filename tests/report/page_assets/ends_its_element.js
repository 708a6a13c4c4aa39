// An asset that would close its own element.
(function () { document.write("</SCRIPT>"); })();
