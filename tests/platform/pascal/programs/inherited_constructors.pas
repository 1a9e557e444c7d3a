type
  TBase = class
    FName: string;
    constructor Create; overload;
    constructor Create(const AName: string); overload;
  end;
  TChild = class(TBase)
    FSize: Integer;
    constructor Create(ASize: Integer);
  end;
  TGrand = class(TChild)
    constructor Create(ASize: Integer);
  end;

constructor TBase.Create;
begin
  FName := 'base';
  WriteLn('TBase.Create');
end;

constructor TBase.Create(const AName: string);
begin
  FName := AName;
  WriteLn('TBase.Create(', AName, ')');
end;

constructor TChild.Create(ASize: Integer);
begin
  inherited Create;
  FSize := ASize;
  WriteLn('TChild.Create(', ASize, ')');
end;

constructor TGrand.Create(ASize: Integer);
begin
  inherited;
  WriteLn('TGrand.Create ', FName, ' ', FSize);
end;

var c: TChild; g: TGrand;
begin
  c := TChild.Create(3);
  WriteLn(c.FName, ' ', c.FSize);
  c.Free;
  g := TGrand.Create(7);
  g.Free;
end.
