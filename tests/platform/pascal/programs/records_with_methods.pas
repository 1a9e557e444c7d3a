type
  TVec = record
  private
    FX, FY: Integer;
  public
    constructor Create(AX, AY: Integer);
    function Len2: Integer;
    procedure Scale(K: Integer);
    function ToText: string;
    property X: Integer read FX write FX;
    property Y: Integer read FY;
  end;

  TShape = class
  type
    TKind = (skNone, skBox, skRound);
  const
    Default = skBox;
  var
    FKind: TKind;
    constructor Create;
  end;

constructor TVec.Create(AX, AY: Integer);
begin
  FX := AX;
  FY := AY;
end;

function TVec.Len2: Integer;
begin
  Result := FX * FX + FY * FY;
end;

procedure TVec.Scale(K: Integer);
begin
  FX := FX * K;
  FY := FY * K;
end;

function TVec.ToText: string;
begin
  Result := '(' + IntToStr(FX) + ', ' + IntToStr(Y) + ')';
end;

constructor TShape.Create;
begin
  FKind := Default;
end;

var
  v, w: TVec;
  s: TShape;
  k: TShape.TKind;
begin
  v := TVec.Create(3, 4);
  WriteLn(v.ToText, ' ', v.Len2);
  w := v;
  w.Scale(2);
  w.X := w.X + 1;
  WriteLn(v.ToText, ' ', w.ToText, ' ', w.Y);
  s := TShape.Create;
  k := s.FKind;
  WriteLn(Ord(k), ' ', Ord(High(TShape.TKind)));
  with w do
  begin
    Scale(-1);
    WriteLn(ToText, ' ', Len2, ' ', X);
  end;
  s.Free;
end.
