1
once
pipe.pay
