// Opens with comment lines
// the page never carries.
var s = "a\"b\\c";  // kept: not leading
var t = '??/' + "é€";