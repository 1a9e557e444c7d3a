program P; type T = class(TObject) F: Integer; procedure M; virtual; property X: Integer read F write F; end;
procedure T.M; begin F := F + 1; end;
var a: array[1..3] of string; r: record x, y: Integer end; s: set of Byte; t: T;
begin t := T.Create; try t.M; with r do x := 1; s := [1, 2..5]; case t.X of 1: ; else end; for a[1] in a do ; except on E: Exception do raise; end; end.